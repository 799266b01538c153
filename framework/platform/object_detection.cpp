#include "framework/platform/object_detection.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <opencv2/core/mat.hpp>

#include "framework/core/io/atomic_write.hpp"
#include "framework/core/io/engine_cache.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/zstd.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_gray_mat.hpp"
#include "sys/objdetect/cascade.hpp"

namespace hvn {

namespace {

constexpr std::array<StringView, CObjectDetection::CascadeCount> CascadeFiles{
    U"frontal_face_alt2.xml", U"eye.xml", U"eye_eyeglasses.xml", U"face_anime.xml", U"frontal_catface.xml"};

// The same cascades as Debian's opencv-data installs them, taken when the program embeds none.
// The anime face cascade is not among them.
constexpr const char* SystemCascadeFolder = "/usr/share/opencv4/haarcascades/";
constexpr std::array<const char*, CObjectDetection::CascadeCount> SystemCascadeFiles{
    "haarcascade_frontalface_alt2.xml", "haarcascade_eye.xml", "haarcascade_eye_tree_eyeglasses.xml", nullptr,
    "haarcascade_frontalcatface.xml"};

// Copies source to target through a temporary file beside it, renamed only when complete, so an
// interrupted copy never leaves a partial cascade in the cache.
bool CopyIntoCache(const std::string& source, const FilePath& target) {
    return FileSystem::WriteAtomically(target, [&source](const FilePath& temporary) {
        std::error_code error;
        return std::filesystem::copy_file(source, Unicode::ToUTF8(temporary),
                                          std::filesystem::copy_options::overwrite_existing, error);
    });
}

// Finds what the cascade finds in a view of the grey image, offset by the view's corner.
void DetectInView(const sys::objdetect::Cascade& cascade, const cv::Mat& view, const Point& offset, int32 minNeighbors,
                  const Point& minSize, const Point& maxSize, std::vector<sys::objdetect::Found>& found, Array<Rect>& result) {
    cascade.detect(view.data, view.cols, view.rows, view.step, minNeighbors, minSize.x, minSize.y, maxSize.x, maxSize.y, found);
    for (const sys::objdetect::Found& r : found) result.push_back(Rect{r.x + offset.x, r.y + offset.y, r.width, r.height});
}

} // namespace

struct CObjectDetection::Detector {
    // Loaded on first use, through the module that holds OpenCV's object detection.
    std::array<std::unique_ptr<sys::objdetect::Cascade>, CascadeCount> cascades;
    // Reused between calls; reallocated when the image size changes.
    cv::Mat grey;
    std::vector<sys::objdetect::Found> found;
    // The cascade prepare made ready.
    const sys::objdetect::Cascade* ready = nullptr;
};

CObjectDetection::CObjectDetection() : m_detector(std::make_unique<Detector>()) {}

CObjectDetection::~CObjectDetection() = default;

StringView CObjectDetection::FileName(HaarCascade cascade) {
    const size_t index = static_cast<size_t>(cascade);
    return index < CascadeCount ? CascadeFiles[index] : StringView{};
}

FilePath CObjectDetection::CacheFolder() { return EngineCacheDirectory() + U"objdetect/haarcascade/"; }

void CObjectDetection::init() {
    detail::LogInitStarted(U"CObjectDetection");
    const FilePath folder = CacheFolder();
    bool cacheUsable = true;
    for (size_t i = 0; i < CascadeCount; ++i) {
        const FilePath target = folder + String(CascadeFiles[i]);
        m_paths[i] = target.narrow();
        if (cacheUsable) {
            const CachedFile cached =
                FindCachedFile(target, U"object detection reads the system's cascades (" +
                                           Unicode::FromUTF8(SystemCascadeFolder) + U") in place");
            if (cached == CachedFile::Present) continue;
            cacheUsable = cached == CachedFile::Absent;
        }
        const String resource = Resource(U"engine/objdetect/haarcascade/" + String(CascadeFiles[i]) + U".zstdcmp");
        if (cacheUsable && FileSystem::Exists(resource)) {
            Zstd::DecompressFile(resource, target);
        } else if (SystemCascadeFiles[i]) {
            const std::string source = std::string(SystemCascadeFolder) + SystemCascadeFiles[i];
            std::error_code error;
            if (!std::filesystem::is_regular_file(source, error)) continue;
            // Without a cache to copy it into, the system's file is read where it is.
            if (!cacheUsable || !FileSystem::CreateDirectories(folder) || !CopyIntoCache(source, target)) {
                m_paths[i] = source;
            }
        }
    }
    m_initialized = true;
    detail::LogInitialized(U"CObjectDetection");
}

bool CObjectDetection::prepare(const Image& image, HaarCascade cascade) {
    if (!m_initialized) init();
    const size_t index = static_cast<size_t>(cascade);
    if (image.isEmpty() || index >= CascadeCount || m_failed[index]) return false;
    cv::Mat& grey = m_detector->grey;
    if (grey.rows != image.height() || grey.cols != image.width()) grey.create(image.height(), image.width(), CV_8UC1);
    std::unique_ptr<sys::objdetect::Cascade>& loaded = m_detector->cascades[index];
    if (!loaded) {
        loaded = sys::objdetect::Cascade::Load(m_paths[index]);
        if (!loaded) {
            m_failed[index] = true;
            return false;
        }
    }
    ImageToGrayMat(image, grey);
    m_detector->ready = loaded.get();
    return true;
}

Array<Rect> CObjectDetection::detectObjects(const Image& image, HaarCascade cascade, int32 minNeighbors, const Point& minSize,
                                            const Point& maxSize) {
    Array<Rect> result;
    if (!prepare(image, cascade)) return result;
    DetectInView(*m_detector->ready, m_detector->grey, Point{0, 0}, minNeighbors, minSize, maxSize, m_detector->found, result);
    return result;
}

Array<Rect> CObjectDetection::detectObjectsInRegions(const Image& image, HaarCascade cascade, const Array<Rect>& regions,
                                                     int32 minNeighbors, const Point& minSize, const Point& maxSize) {
    Array<Rect> result;
    if (!prepare(image, cascade)) return result;
    const cv::Mat& grey = m_detector->grey;
    const cv::Rect bounds(0, 0, grey.cols, grey.rows);
    for (const Rect& region : regions) {
        // A region reaching outside the image is clipped to it; one with nothing inside is skipped.
        const cv::Rect clipped = cv::Rect(region.x, region.y, region.w, region.h) & bounds;
        if (clipped.empty()) continue;
        DetectInView(*m_detector->ready, grey(clipped), Point{clipped.x, clipped.y}, minNeighbors, minSize, maxSize,
                     m_detector->found, result);
    }
    return result;
}

} // namespace hvn
