// Haar-cascade detection on a drawn face, with the cascades unpacked into a scratch cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/media/image.hpp"
#include "framework/platform/object_detection.hpp"
#include "framework/core/io/file_system.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/framework/core/scratch_folder.hpp"
#include "tests/support/cache_faults.hpp"

namespace hvn {
namespace object_detection_test {

void FillEllipse(Image& image, int32 cx, int32 cy, int32 rx, int32 ry, uint8 grey) {
    for (int32 y = cy - ry; y <= cy + ry; ++y) {
        for (int32 x = cx - rx; x <= cx + rx; ++x) {
            const double dx = static_cast<double>(x - cx) / rx, dy = static_cast<double>(y - cy) / ry;
            if (dx * dx + dy * dy <= 1.0 && x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
                image[Point{x, y}] = Color(grey, grey, grey);
            }
        }
    }
}

// Three passes of a 5x5 box blur: the cascades are trained on soft photographs.
void Soften(Image& image) {
    for (int pass = 0; pass < 3; ++pass) {
        const Image source = image;
        for (int32 y = 2; y < image.height() - 2; ++y) {
            for (int32 x = 2; x < image.width() - 2; ++x) {
                int32 sum = 0;
                for (int32 j = -2; j <= 2; ++j) {
                    for (int32 i = -2; i <= 2; ++i) sum += source[Point{x + i, y + j}].r;
                }
                const uint8 grey = static_cast<uint8>(sum / 25);
                image[Point{x, y}] = Color(grey, grey, grey);
            }
        }
    }
}

// A plain drawn face (dark hair, light skin, brows, eyes, nose and mouth) centred at (cx, cy).
Image DrawFace(int32 width, int32 height, int32 cx, int32 cy) {
    Image image(static_cast<size_t>(width), static_cast<size_t>(height), Color(235, 235, 235));
    FillEllipse(image, cx, cy - 10, 62, 80, 70);
    FillEllipse(image, cx, cy, 55, 70, 190);
    FillEllipse(image, cx - 23, cy - 32, 17, 4, 60);
    FillEllipse(image, cx + 23, cy - 32, 17, 4, 60);
    FillEllipse(image, cx - 23, cy - 17, 13, 7, 50);
    FillEllipse(image, cx + 23, cy - 17, 13, 7, 50);
    FillEllipse(image, cx, cy + 15, 9, 5, 140);
    FillEllipse(image, cx, cy + 37, 20, 6, 90);
    Soften(image);
    return image;
}

bool Covers(const Rect& r, int32 x, int32 y) { return r.x <= x && x < r.x + r.w && r.y <= y && y < r.y + r.h; }

class ObjectDetection : public testing::Test {
protected:
    String cached(HaarCascade cascade) const { return CObjectDetection::CacheFolder() + String(CObjectDetection::FileName(cascade)); }

    test::ScratchFolder m_scratch; // the engine cache lives in it
    CObjectDetection m_detection;
};

TEST_F(ObjectDetection, FindsTheDrawnFaceInTheImageAndInRegions) {
    const Image face = DrawFace(400, 320, 220, 170);
    const Array<Rect> found = m_detection.detectObjects(face, HaarCascade::FrontalFaceAlt2, 3, Point{0, 0}, Point{0, 0});
    ASSERT_FALSE(found.empty());
    EXPECT_TRUE(Covers(found[0], 220, 170));

    const Array<Rect> whole = m_detection.detectObjectsInRegions(face, HaarCascade::FrontalFaceAlt2, {Rect{0, 0, 400, 320}},
                                                                 3, Point{0, 0}, Point{0, 0});
    EXPECT_EQ(whole, found);

    // Inside a region the rectangles come back in image coordinates; a region reaching past the
    // image is clipped, one wholly outside it is skipped.
    const Array<Rect> regions{Rect{100, 50, 240, 240}, Rect{120, 60, 600, 600}, Rect{500, 500, 50, 50}};
    const Array<Rect> inRegions =
        m_detection.detectObjectsInRegions(face, HaarCascade::FrontalFaceAlt2, regions, 3, Point{0, 0}, Point{0, 0});
    ASSERT_GE(inRegions.size(), 2u);
    for (const Rect& r : inRegions) EXPECT_TRUE(Covers(r, 220, 170)) << r.x << "," << r.y;

    // The size range: nothing as small as 20 pixels across holds this face.
    EXPECT_TRUE(m_detection.detectObjects(face, HaarCascade::FrontalFaceAlt2, 3, Point{0, 0}, Point{20, 20}).empty());
    EXPECT_TRUE(m_detection.detectObjects(Image{}, HaarCascade::FrontalFaceAlt2, 3, Point{0, 0}, Point{0, 0}).empty());
    // Parameters OpenCV cannot use find nothing, and throw nothing.
    EXPECT_TRUE(m_detection.detectObjects(face, HaarCascade::FrontalFaceAlt2, 3, Point{500, 500}, Point{10, 10}).empty());
    EXPECT_NO_THROW(m_detection.detectObjects(face, HaarCascade::FrontalFaceAlt2, -1, Point{-5, -5}, Point{0, 0}));
    EXPECT_TRUE(m_detection.detectObjects(face, static_cast<HaarCascade>(9), 3, Point{0, 0}, Point{0, 0}).empty());
}

TEST_F(ObjectDetection, AMissingCascadeFailsOnceAndIsNotRetried) {
    const Image face = DrawFace(240, 240, 120, 125);
    // No package ships the anime face cascade: its first use fails.
    m_detection.init();
    ASSERT_FALSE(std::filesystem::exists(Unicode::ToUTF8(cached(HaarCascade::FaceAnime))));
    EXPECT_TRUE(m_detection.detectObjects(face, HaarCascade::FaceAnime, 3, Point{0, 0}, Point{0, 0}).empty());

    // A working cascade put there afterwards is not loaded in this run.
    std::filesystem::copy_file(Unicode::ToUTF8(cached(HaarCascade::FrontalFaceAlt2)), Unicode::ToUTF8(cached(HaarCascade::FaceAnime)));
    EXPECT_TRUE(m_detection.detectObjects(face, HaarCascade::FaceAnime, 3, Point{0, 0}, Point{0, 0}).empty());
    // A fresh subsystem loads it.
    CObjectDetection fresh;
    EXPECT_FALSE(fresh.detectObjects(face, HaarCascade::FaceAnime, 3, Point{0, 0}, Point{0, 0}).empty());
}

TEST_F(ObjectDetection, InitKeepsWhatTheCacheHoldsAndLeavesNoPartialFile) {
    test::WriteFileBytes(cached(HaarCascade::Eye), "not a cascade");
    m_detection.init();
    m_detection.init();
    EXPECT_EQ(test::ReadFileBytes(cached(HaarCascade::Eye)), "not a cascade");
    for (const HaarCascade cascade : {HaarCascade::FrontalFaceAlt2, HaarCascade::EyeEyeglasses, HaarCascade::FrontalCatface}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(Unicode::ToUTF8(cached(cascade)))) << Unicode::ToUTF8(cached(cascade));
    }
    for (const auto& entry : std::filesystem::directory_iterator(Unicode::ToUTF8(CObjectDetection::CacheFolder()))) {
        EXPECT_EQ(entry.path().string().find(".part-"), std::string::npos) << entry.path();
    }
    // The unreadable file fails its load: no rectangles and no exception.
    EXPECT_TRUE(m_detection.detectObjects(DrawFace(240, 240, 120, 125), HaarCascade::Eye, 3, Point{0, 0}, Point{0, 0}).empty());
}

// Without an engine cache it can use, detection reads the system's cascades where they are: a
// cache that cannot be looked into is named once in the log, a copy that cannot be made there
// (a file in place of its folder) is passed over. The start never fails for it.
TEST(ObjectDetectionCache, WithoutAUsableCacheTheSystemCascadesAreRead) {
    const Image face = DrawFace(400, 320, 220, 170);
    const auto finds = [&face](CObjectDetection& detection) {
        return !detection.detectObjects(face, HaarCascade::FrontalFaceAlt2, 3, Point{0, 0}, Point{0, 0}).empty();
    };
    test::ForEachCacheFault([&](const std::string& said) {
        test::LogCapture log;
        CObjectDetection detection;
        EXPECT_NO_THROW(detection.init());
        const std::vector<std::string> lines = log.take();
        const std::string without =
            "object detection reads the system's cascades (/usr/share/opencv4/haarcascades/) in place";
        EXPECT_EQ(test::CacheWarnings(lines, said, without), 1) << ::testing::PrintToString(lines);
        EXPECT_TRUE(finds(detection));
    });

    test::ScratchFolder scratch;
    test::WriteFileBytes(Unicode::ToUTF8(EngineCacheDirectory()) + "objdetect", "a file in place of the folder");
    CObjectDetection detection;
    EXPECT_NO_THROW(detection.init());
    EXPECT_TRUE(finds(detection));
}

} // namespace object_detection_test
} // namespace hvn
