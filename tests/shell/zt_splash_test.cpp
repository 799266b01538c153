// The splash picture: the file at the splash path, else the logo built into the program, and the
// splash window's size.
#include <gtest/gtest.h>

#include <cstdio>

#include "framework/core/text/unicode.hpp"
#include "shell/zt_splash.hpp"
#include "tests/framework/media/test_engine.hpp"

namespace zt_splash_test {

TEST(PlayerSplash, AMissingOrUnreadableFileShowsTheBuiltInLogo) {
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
        const hvn::Image shown = ZT_LoadSplashImage(c.path);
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

TEST(PlayerSplash, TheWindowTakesThePicturesSizeButOnA1280x800Monitor) {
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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZT_SplashSize(c.picture, c.monitorW, c.monitorH), c.size) << c.monitorW << " x " << c.monitorH;
    }
}

} // namespace zt_splash_test
