#include "framework/platform/object_detection.hpp"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <opencv2/core/mat.hpp>
#include <opencv2/objdetect.hpp>

#include "framework/core/file_system.hpp"
#include "framework/core/unicode.hpp"
#include "framework/core/zstd.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_gray_mat.hpp"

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
    const FilePath temporary =
        FileSystem::detail::CreateUniqueFile(FileSystem::ParentPath(target), FileSystem::FileName(target) + U".part-");
    if (temporary.empty()) return false;
    const std::filesystem::path temporaryPath = Unicode::ToUTF8(temporary);
    std::error_code error;
    bool done = std::filesystem::copy_file(source, temporaryPath, std::filesystem::copy_options::overwrite_existing, error);
    if (done) std::filesystem::rename(temporaryPath, Unicode::ToUTF8(target), error);
    done = done && !error;
    if (!done) std::filesystem::remove(temporaryPath, error);
    return done;
}

cv::Size ToSize(const Point& size) { return cv::Size(size.x, size.y); }

Rect ToRect(const cv::Rect& r, const Point& offset = Point{0, 0}) { return Rect{r.x + offset.x, r.y + offset.y, r.width, r.height}; }

// OpenCV asserts on parameters it cannot use (a minimum size above the maximum, a view it cannot
// scan): that search finds nothing instead of throwing through the caller.
void Detect(cv::CascadeClassifier& classifier, const cv::Mat& grey, std::vector<cv::Rect>& found, int32 minNeighbors,
            const Point& minSize, const Point& maxSize) {
    try {
        classifier.detectMultiScale(grey, found, 1.1, minNeighbors, 0, ToSize(minSize), ToSize(maxSize));
    } catch (const cv::Exception&) {
        found.clear();
    }
}

} // namespace

struct CObjectDetection::Detector {
    std::array<cv::CascadeClassifier, CascadeCount> classifiers;
    // Reused between calls; reallocated when the image size changes.
    cv::Mat grey;
    // The classifier prepare made ready.
    cv::CascadeClassifier* ready = nullptr;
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
    for (size_t i = 0; i < CascadeCount; ++i) {
        const FilePath target = folder + String(CascadeFiles[i]);
        if (FileSystem::Exists(target)) continue;
        const String resource = Resource(U"engine/objdetect/haarcascade/" + String(CascadeFiles[i]) + U".zstdcmp");
        if (FileSystem::Exists(resource)) {
            Zstd::DecompressFile(resource, target);
        } else if (SystemCascadeFiles[i]) {
            const std::string source = std::string(SystemCascadeFolder) + SystemCascadeFiles[i];
            std::error_code error;
            if (std::filesystem::is_regular_file(source, error) && FileSystem::CreateDirectories(folder)) {
                CopyIntoCache(source, target);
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
    cv::CascadeClassifier& classifier = m_detector->classifiers[index];
    if (classifier.empty()) {
        const String path = CacheFolder() + String(CascadeFiles[index]);
        bool loaded = false;
        try {
            loaded = classifier.load(path.narrow());
        } catch (const cv::Exception&) {
            loaded = false;
        }
        if (!loaded) {
            m_failed[index] = true;
            return false;
        }
    }
    ImageToGrayMat(image, grey);
    m_detector->ready = &classifier;
    return true;
}

Array<Rect> CObjectDetection::detectObjects(const Image& image, HaarCascade cascade, int32 minNeighbors, const Point& minSize,
                                            const Point& maxSize) {
    Array<Rect> result;
    if (!prepare(image, cascade)) return result;
    std::vector<cv::Rect> found;
    Detect(*m_detector->ready, m_detector->grey, found, minNeighbors, minSize, maxSize);
    result.reserve(found.size());
    for (const cv::Rect& r : found) result.push_back(ToRect(r));
    return result;
}

Array<Rect> CObjectDetection::detectObjectsInRegions(const Image& image, HaarCascade cascade, const Array<Rect>& regions,
                                                     int32 minNeighbors, const Point& minSize, const Point& maxSize) {
    Array<Rect> result;
    if (!prepare(image, cascade)) return result;
    const cv::Mat& grey = m_detector->grey;
    const cv::Rect bounds(0, 0, grey.cols, grey.rows);
    std::vector<cv::Rect> found;
    for (const Rect& region : regions) {
        // A region reaching outside the image is clipped to it; one with nothing inside is skipped.
        const cv::Rect clipped = cv::Rect(region.x, region.y, region.w, region.h) & bounds;
        if (clipped.empty()) continue;
        found.clear();
        Detect(*m_detector->ready, grey(clipped), found, minNeighbors, minSize, maxSize);
        for (const cv::Rect& r : found) result.push_back(ToRect(r, Point{clipped.x, clipped.y}));
    }
    return result;
}

} // namespace hvn
