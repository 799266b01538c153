// The splash picture: the file at the splash path, else the logo built into the program, decoded
// within the image store's bound, and the splash window's size.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "framework/core/text/unicode.hpp"
#include "shell/zt_splash.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "framework/media/image_format.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/scoped_memory_limit.hpp"
#include "tests/support/sparse_file.hpp"

namespace zt_splash_test {

const hvn::Image& PixelsOf(const std::shared_ptr<const QD_DECODED_IMAGE>& picture) {
    static const hvn::Image none;
    return picture != nullptr && picture->Pixels() != nullptr ? *picture->Pixels() : none;
}

// Without a texture subsystem a picture takes only its pixels: 64 MiB of room in the memory
// ledger, whatever the machine's, tries the refusals on pictures of any size the tests choose.
struct SmallMemoryLimit : hvn::test::ScopedMemoryLimit {
    SmallMemoryLimit() : ScopedMemoryLimit(Room(std::int64_t{64} << 20)) {}
};

TEST(PlayerSplash, AMissingOrUnreadableFileShowsTheBuiltInLogo) {
    const hvn::test::TestEngine engine; // the image-format registry, no texture subsystem
    hvn::test::LogLines log;
    const hvn::Image logo(hvn::FilePath(hvn::String(U"/") + ZT_SPLASH_LOGO));
    ASSERT_FALSE(logo.isEmpty()) << "the logo is built into the program";
    EXPECT_EQ(logo.size(), hvn::Point(640, 400));

    hvn::Image picture(32, 16, hvn::Color(10, 200, 30));
    ASSERT_TRUE(picture.savePNG(U"splash_test.BIN", hvn::PNGFilter::None));
    {
        std::FILE* f = std::fopen("splash_broken.BIN", "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("no picture here", f);
        std::fclose(f);
    }
    struct Case {
        const char32_t* path;
        const hvn::Image& expected;
    };
    const Case cases[] = {
        {U"splash_test.BIN", picture},
        {U"splash_missing.BIN", logo},
        {U"splash_broken.BIN", logo},
        {U"", logo},
    };
    for (const Case& c : cases) {
        const auto held = ZT_LoadSplashImage(c.path);
        const hvn::Image& shown = PixelsOf(held);
        ASSERT_EQ(shown.size(), c.expected.size()) << hvn::Unicode::ToUTF8(c.path);
        EXPECT_EQ(shown[0][0], c.expected[0][0]) << hvn::Unicode::ToUTF8(c.path);
        EXPECT_EQ(shown[shown.height() - 1][shown.width() / 2], c.expected[shown.height() - 1][shown.width() / 2]);
    }
    // A splash file that is not there is the usual case: nothing to report.
    EXPECT_TRUE(log.lines(hvn::LogKind::Error).empty());
    EXPECT_TRUE(log.lines(hvn::LogKind::Fail).empty());
    std::remove("splash_test.BIN");
    std::remove("splash_broken.BIN");
}

// 8 KB of PNG stating 8192 x 8192 took 1.67 GB and 32 s as the splash, and sized the window and
// scene to it: it is refused from its header within the memory limit, named once, and the logo
// shown in its place; a picture within it is held by the store only while it is shown.
TEST(PlayerSplash, APictureBeyondTheMemoryLimitIsRefusedAndTheLogoShown) {
    const hvn::test::TestEngine engine;
    const SmallMemoryLimit limit;
    const auto huge = hvn::test::BlackBitmapPng(8192, 8192);
    std::ofstream("splash_huge.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(huge.data()), static_cast<std::streamsize>(huge.size()));
    const std::int64_t before = QD_IMAGE_STORE::Instance().HeldBytes();
    hvn::test::LogLines log;
    for (int start = 0; start < 2; ++start) {
        const auto shown = ZT_LoadSplashImage(U"splash_huge.BIN");
        EXPECT_EQ(PixelsOf(shown).size(), hvn::Point(640, 400)) << "the logo";
        EXPECT_EQ(QD_IMAGE_STORE::Instance().HeldBytes() - before, 640 * 400 * 4);
    }
    EXPECT_EQ(QD_IMAGE_STORE::Instance().HeldBytes(), before);
    const auto warnings = log.lines(hvn::LogKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].startsWith(U"splash_huge.BIN is not loaded: its 256 MiB of pixels would take the game's "
                                       U"memory past its limit"))
        << warnings[0].toUTF8();
    std::remove("splash_huge.BIN");
}

// A sparse splash of 2 GB behind a JPEG's header was read whole (2.5 GB) before the header was
// looked at: a file past what the picture may take is refused before it is read, named once, and
// the logo shown in its place.
TEST(PlayerSplash, AFileLargerThanAPictureMayTakeIsNotReadAndTheLogoShown) {
    const hvn::test::TestEngine engine;
    const SmallMemoryLimit limit;
    hvn::Image picture(16, 16, hvn::Color(10, 200, 30));
    const hvn::ByteArray jpeg = hvn::detail::GetImageFormatRegistry()->encode(picture, hvn::ImageFormat::JPEG);
    ASSERT_TRUE(hvn::test::WriteSparseFile("splash_sparse.BIN",
                                           std::vector<std::uint8_t>(jpeg.data(), jpeg.data() + jpeg.size()),
                                           std::uint64_t{2} << 30));
    hvn::test::LogLines log;
    EXPECT_EQ(PixelsOf(ZT_LoadSplashImage(U"splash_sparse.BIN")).size(), hvn::Point(640, 400)) << "the logo";
    const auto warnings = log.lines(hvn::LogKind::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].toUTF8(),
              "splash_sparse.BIN is not shown: its file of 2147483648 bytes is larger than a picture may be (67108864 "
              "bytes)");
    std::remove("splash_sparse.BIN");
}

TEST(PlayerSplash, TheWindowTakesThePicturesSizeWithinTheMonitorButOnA1280x800Monitor) {
    struct Case {
        hvn::Point picture;
        std::int32_t monitorW, monitorH;
        hvn::Point size;
    };
    const Case cases[] = {
        {{640, 400}, 1920, 1080, {640, 400}},
        {{640, 400}, 1280, 800, {1280, 800}},
        {{2000, 100}, 1280, 800, {1280, 800}},
        {{640, 400}, 1280, 720, {640, 400}},
        {{640, 400}, 1366, 800, {640, 400}},
        // Larger than the monitor: fitted, the shape kept; each side alone, then both.
        {{3840, 1080}, 1920, 1080, {1920, 540}},
        {{1920, 2160}, 1920, 1080, {960, 1080}},
        {{8192, 8192}, 1920, 1080, {1080, 1080}},
        {{1920, 1080}, 1920, 1080, {1920, 1080}},
        // An unknown monitor does not bound.
        {{8192, 4096}, 0, 0, {8192, 4096}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZT_SplashSize(c.picture, c.monitorW, c.monitorH), c.size)
            << c.picture.x << " x " << c.picture.y << " on " << c.monitorW << " x " << c.monitorH;
    }
    // Drawn within the window: a wide picture on a 1280 x 800 monitor keeps its shape.
    EXPECT_EQ(ZT_FitWithin({2000, 100}, {1280, 800}), hvn::Point(1280, 64));
    EXPECT_EQ(ZT_FitWithin({640, 400}, {1280, 800}), hvn::Point(640, 400));
}

} // namespace zt_splash_test
