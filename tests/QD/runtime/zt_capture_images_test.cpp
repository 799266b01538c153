// The capture images: one image per capture number and file version, shared by whoever asks for
// that version; a file written again since is a new version, told by its time or its size alone.
#include "QD/runtime/zt_capture_images.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "QD/qd_texture.hpp"

namespace zt_capture_images_test {

namespace fs = std::filesystem;

// Writes capture `number` (in the test's own working directory) with `bytes` and `time`.
void WriteCapture(std::int32_t number, const std::string& bytes, fs::file_time_type time) {
    fs::create_directories("capture");
    const std::string path = QD_TEXTURE::CapturePath(number);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::last_write_time(path, time);
}

// Images that only count their decodes: the bytes of the file do not matter here.
class CaptureImagesTest : public ::testing::Test {
protected:
    ZT_CAPTURE_IMAGES images{[this](std::int32_t) {
        ++decodes;
        auto image = std::make_shared<QD_TEXTURE>();
        image->SIZEX = 16;
        image->SIZEY = 16;
        return image;
    }};
    std::int32_t decodes = 0;
    const fs::file_time_type then = fs::file_time_type::clock::now() - std::chrono::hours(1);
};

TEST_F(CaptureImagesTest, OneVersionIsSharedAndANewerOneIsNot) {
    const struct {
        const char* what;
        std::string bytes;
        std::chrono::seconds later;
        bool shared;
    } rewrites[] = {
        {"the same file", "1234", std::chrono::seconds(0), true},
        {"a later time alone", "abcd", std::chrono::seconds(10), false},
        {"another size alone", "12345", std::chrono::seconds(0), false},
        {"both", "12", std::chrono::seconds(10), false},
    };
    std::int32_t number = 0;
    for (const auto& r : rewrites) {
        ++number; // a number of its own: no row sees another's image
        decodes = 0;
        WriteCapture(number, "1234", then);
        const std::shared_ptr<const QD_TEXTURE> first = images.Get(number);
        ASSERT_NE(first, nullptr) << r.what;
        EXPECT_EQ(images.Get(number), first) << r.what << ": asked again, the same image";
        EXPECT_EQ(decodes, 1) << r.what;

        WriteCapture(number, r.bytes, then + r.later);
        const std::shared_ptr<const QD_TEXTURE> second = images.Get(number);
        ASSERT_NE(second, nullptr) << r.what;
        EXPECT_EQ(second == first, r.shared) << r.what;
        EXPECT_EQ(decodes, r.shared ? 1 : 2) << r.what;
        EXPECT_EQ(images.Get(number), second) << r.what << ": the new version is shared in turn";
        EXPECT_EQ(decodes, r.shared ? 1 : 2) << r.what;
    }
}

TEST_F(CaptureImagesTest, TwoNumbersWithEqualFilesHaveTheirOwnImages) {
    WriteCapture(1, "1234", then);
    WriteCapture(2, "1234", then);
    const std::shared_ptr<const QD_TEXTURE> one = images.Get(1);
    const std::shared_ptr<const QD_TEXTURE> two = images.Get(2);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    EXPECT_EQ(images.Get(1), one);
    EXPECT_EQ(images.Get(2), two);
    EXPECT_EQ(decodes, 2);
}

// A capture without a file, asked for at every cell of a step, is looked for once a step; written
// since, it is found in the next step. Each missing number is remembered on its own.
TEST_F(CaptureImagesTest, AMissingFileIsLookedForOnceAStep) {
    const std::int64_t before = images.Probes();
    for (std::int32_t cell = 0; cell < 1000; ++cell) {
        EXPECT_EQ(images.Get(40 + cell % 3), nullptr);
    }
    EXPECT_EQ(images.Probes() - before, 3);
    WriteCapture(41, "1234", then);
    EXPECT_EQ(images.Get(41), nullptr) << "not looked for again within the step";
    images.BeginStep();
    EXPECT_NE(images.Get(41), nullptr);
    EXPECT_EQ(images.Get(40), nullptr);
    EXPECT_EQ(images.Get(42), nullptr);
    EXPECT_EQ(images.Probes() - before, 6);
    EXPECT_EQ(decodes, 1);
}

} // namespace zt_capture_images_test
