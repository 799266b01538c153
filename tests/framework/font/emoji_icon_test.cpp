// Emoji and icon images through the engine's font subsystem: empty without a face or a glyph,
// and the icon image's frame around the rendered glyph when a face is there.
#include <gtest/gtest.h>

#include <filesystem>

#include "framework/font/emoji_icon.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"

namespace hvn {
namespace {

namespace fs = std::filesystem;

TEST(EmojiIcon, EmptyWithoutAnEngine) {
    EXPECT_TRUE(Emoji::CreateImage(U"😀").isEmpty());
    EXPECT_TRUE(Emoji::CreateSilhouetteImage(U"😀").isEmpty());
    EXPECT_TRUE(Icon::CreateImage(0xF015, 32).isEmpty());
}

class EmojiIconImages : public test::FontEngine {
protected:
    bool initFontsInSetUp() const override { return false; }
};

TEST_F(EmojiIconImages, EmptyWhenTheFacesAreMissing) {
    fonts().init();
    EXPECT_TRUE(Emoji::CreateImage(U"😀").isEmpty());
    EXPECT_TRUE(Emoji::CreateSilhouetteImage(U"😀").isEmpty());
    EXPECT_TRUE(Icon::CreateImage(0xF015, 32).isEmpty());
}

// A text face stands in for both icon faces (the engine takes the cached files as they are).
TEST_F(EmojiIconImages, IconImageFramesTheGlyphAndIsEmptyForMissingCodes) {
    const fs::path face = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!fs::exists(face)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    fs::create_directories(fontFolder() / "fontawesome");
    fs::copy_file(face, fontFolder() / "fontawesome/fontawesome-solid.otf");
    fs::copy_file(face, fontFolder() / "fontawesome/fontawesome-brands.otf");
    fonts().init();

    const Image icon = Icon::CreateImage(U'H', 32);
    ASSERT_FALSE(icon.isEmpty());
    // Rendered at size - 2 pixels with a transparent one-pixel border.
    EXPECT_LE(icon.height(), 32);
    EXPECT_GT(icon.height(), 10);
    for (int32 x = 0; x < icon.width(); ++x) {
        EXPECT_EQ(icon[Point(x, 0)].a, 0);
        EXPECT_EQ(icon[Point(x, icon.height() - 1)].a, 0);
    }
    EXPECT_TRUE(Icon::CreateImage(0xE000, 32).isEmpty());  // a private-use code the face lacks
    EXPECT_TRUE(Icon::CreateImage(U'H', 0).isEmpty());
}

} // namespace
} // namespace hvn
