// Emoji and icon images through the engine's font subsystem: empty without a face or a glyph,
// and the icon image's frame around the rendered glyph when a face is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "framework/font/emoji_icon.hpp"
#include "framework/font/font_face.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"

namespace hvn {
namespace emoji_icon_test {

namespace fs = std::filesystem;

TEST(EmojiIcon, EmptyWithoutAnEngine) {
    EXPECT_TRUE(Emoji::CreateImage(U"😀").isEmpty());
    EXPECT_TRUE(Emoji::CreateSilhouetteImage(U"😀").isEmpty());
    EXPECT_TRUE(Icon::CreateImage(0xF015, 32).isEmpty());
    EXPECT_TRUE(Icon::CreateMSDFImage(0xF015, 2).isEmpty());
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
    EXPECT_TRUE(Icon::CreateMSDFImage(0xF015, 2).isEmpty());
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
    const Image fromIcon(Icon(U'H', 32));
    EXPECT_EQ(fromIcon.size(), icon.size());
    EXPECT_TRUE(std::equal(fromIcon.begin(), fromIcon.end(), icon.begin()));
    EXPECT_TRUE(Icon::CreateImage(0xE000, 32).isEmpty());  // a private-use code the face lacks
    EXPECT_TRUE(Icon::CreateImage(U'H', 0).isEmpty());

    // The distance field: the outline's box in font units / 64 plus a one-unit margin, at scale
    // 2; inside above the middle, outside below, fully opaque. H is all straight lines, so its
    // control box is its outline's box.
    FT_Face ft = fonts().getIconFace(U'H')->face();
    ASSERT_EQ(FT_Load_Glyph(ft, FT_Get_Char_Index(ft, U'H'), FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP), 0);
    FT_BBox box;
    FT_Outline_Get_CBox(&ft->glyph->outline, &box);
    const double boxW = (box.xMax - box.xMin) / 64.0, boxH = (box.yMax - box.yMin) / 64.0;
    const Image field = Icon::CreateMSDFImage(U'H', 2);
    ASSERT_EQ(field.width(), int32((std::ceil(boxW) + 2) * 2));
    ASSERT_EQ(field.height(), int32((std::ceil(boxH) + 2) * 2));
    const auto median = [&](int32 x, int32 y) {
        const Color c = field[Point(x, y)];
        EXPECT_EQ(c.a, 255);
        return std::max(std::min(c.r, c.g), std::min(std::max(c.r, c.g), c.b));
    };
    EXPECT_LT(median(0, 0), 128);                                    // the margin's corner
    EXPECT_LT(median(field.width() / 2, 4), 128);                    // above the crossbar, between the stems
    EXPECT_GT(median(field.width() / 2, field.height() / 2), 128);   // on the crossbar
    EXPECT_TRUE(Icon::CreateMSDFImage(0xE000, 2).isEmpty());
    EXPECT_TRUE(Icon::CreateMSDFImage(U'H', 0).isEmpty());
}

} // namespace emoji_icon_test
} // namespace hvn
