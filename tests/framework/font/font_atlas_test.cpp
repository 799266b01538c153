// The glyph cache: atlas sizes and packing, empty glyphs, the shared .notdef, the row limit,
// vertical forms, outlines and the texture upload.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/font/font.hpp"
#include "tests/framework/font/crafted_truetype.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"
#include "tests/support/largest_allocation.hpp"

namespace hvn {
namespace font_atlas_test {

using test::CraftedFace;
using test::CraftTrueType;

class FontAtlas : public test::FontEngine {
protected:
    FontData& data(const Font& font) { return fonts().data(font.id()); }
};

TEST_F(FontAtlas, AtlasWidthFollowsTheFontSize) {
    struct Case {
        int32 size, width;
    };
    const Case cases[] = {{1, 512}, {16, 512}, {17, 768}, {20, 768}, {32, 768}, {33, 1024}, {48, 1024},
                          {49, 1536}, {64, 1536}, {65, 2048}, {256, 2048}};
    for (const Case& c : cases) EXPECT_EQ(detail::AtlasWidthForFontSize(c.size), c.width) << c.size;

    for (const int32 size : {16, 20, 65}) {
        const Font font(size);
        FontData& d = data(font);
        EXPECT_TRUE(d.atlas().isEmpty());
        ASSERT_TRUE(d.renderGlyphs(U"A"));
        EXPECT_EQ(d.atlas().size(), Point(detail::AtlasWidthForFontSize(size), 256)) << size;
    }
}

TEST_F(FontAtlas, LineHeightHoldsTheDescendersBelowTheBaseline) {
    for (const int32 size : {11, 20, 48}) {
        const Font font(size);
        FontData& d = data(font);
        EXPECT_GT(d.descent(), 0) << size;
        EXPECT_EQ(d.height(), d.ascent() + d.descent()) << size;
        EXPECT_GE(d.height(), size) << size;
        ASSERT_TRUE(d.renderGlyphs(U"gjpqy"));
        for (const char32_t c : std::u32string(U"gjpqy")) {
            const GlyphInfo* g = d.findGlyph(c);
            ASSERT_NE(g, nullptr);
            const int32 bottom = g->offsetY + g->height; // below the line's top
            EXPECT_GT(bottom, d.ascent()) << size << ": the tail hangs below the baseline";
            EXPECT_LE(bottom, d.height()) << size << ": and stays inside the line";
        }
    }
}

TEST_F(FontAtlas, GlyphsArePackedFourPixelsApart) {
    const Font font(20);
    FontData& d = data(font);
    ASSERT_TRUE(d.renderGlyphs(U"A B"));
    const GlyphInfo* a = d.findGlyph(U'A');
    const GlyphInfo* space = d.findGlyph(U' ');
    const GlyphInfo* b = d.findGlyph(U'B');
    ASSERT_TRUE(a && space && b);
    EXPECT_EQ(a->x, 2);
    EXPECT_EQ(a->y, 2);
    EXPECT_GT(a->width, 0);
    EXPECT_EQ(a->offsetY, d.ascent() - a->bearingY);
    // The space: an empty record that still advances the pen and the packing position.
    EXPECT_EQ(space->width, 0);
    EXPECT_EQ(space->height, 0);
    EXPECT_GT(space->xAdvance, 0);
    EXPECT_EQ(space->x, a->x + a->width + 4);
    EXPECT_EQ(b->x, space->x + 4);
    EXPECT_EQ(d.tabWidth(), space->xAdvance * 4);

    // Atlas pixels: white, coverage in alpha, background alpha 0.
    const Image& atlas = d.atlas();
    EXPECT_EQ(atlas[0][0], Color(255, 255, 255, 0));
    int32 inked = 0;
    for (int32 y = a->y; y < a->y + a->height; ++y)
        for (int32 x = a->x; x < a->x + a->width; ++x) {
            EXPECT_EQ(atlas[y][x].r, 255);
            inked += atlas[y][x].a > 0;
        }
    EXPECT_GT(inked, 0);
    // A cached character is never rendered again.
    const size_t count = d.glyphInfos().size();
    d.renderGlyphs(U"BAA  B");
    EXPECT_EQ(d.glyphInfos().size(), count);
}

TEST_F(FontAtlas, MissingCharactersShareOneNotdef) {
    const Font font(20);
    FontData& d = data(font);
    ASSERT_TRUE(d.renderGlyphs(U"x"));
    const size_t before = d.glyphInfos().size();
    ASSERT_TRUE(d.renderGlyphs(U"\U000F0000\U000F0001\uE123"));
    EXPECT_EQ(d.glyphInfos().size(), before + 1);
    const GlyphInfo* first = d.findGlyph(0xF0000);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, d.findGlyph(0xF0001));
    EXPECT_EQ(first, d.findGlyph(0xE123));
}

TEST_F(FontAtlas, RowLimitStopsCachingButKeepsWhatIsCached) {
    const Font font(256);
    FontData& d = data(font);
    String text;
    for (char32_t ch = 0x4E00; ch < 0x4E00 + 400; ++ch) text.push_back(ch);
    ASSERT_TRUE(d.renderGlyphs(text));
    EXPECT_EQ(d.atlas().height(), FontData::MaxAtlasHeight);
    const size_t cached = d.glyphInfos().size();
    EXPECT_LT(cached, 400u);
    EXPECT_NE(d.findGlyph(0x4E00), nullptr);
    EXPECT_EQ(d.findGlyph(0x4E00 + 399), nullptr);
    for (const GlyphInfo& g : d.glyphInfos()) EXPECT_LE(g.y + g.height + 2, FontData::MaxAtlasHeight);
    // Cached glyphs still draw; the uncached ones take no room.
    renderer().clearRecords();
    font(String(U"\u4E00") + char32_t(0x4E00 + 399)).draw(Vec2(0, 0));
    EXPECT_EQ(renderer().pending().size(), 1u);
}

TEST_F(FontAtlas, TextureIsUploadedOnlyWhenTheAtlasChanged) {
    const Font font(20);
    logger().take();
    const Texture first = fonts().getTexture(font.id());
    EXPECT_EQ(first.id(), 0u) << "nothing cached yet";
    font(U"ab").draw(Vec2(0, 0));
    const Texture atlas = fonts().getTexture(font.id());
    ASSERT_NE(atlas.id(), 0u);
    EXPECT_EQ(atlas.size(), Point(768, 256));
    bool created = false;
    for (const auto& [kind, text] : logger().take()) created |= text == U"ℹ️ Created font texture (size: 768x256)";
    EXPECT_TRUE(created);
    font(U"ab").draw(Vec2(0, 0));
    font(U"c").draw(Vec2(0, 0));  // a new glyph, same size: filled in place
    EXPECT_EQ(fonts().getTexture(font.id()).id(), atlas.id());
}

TEST_F(FontAtlas, VerticalForms) {
    const Font font(20);
    FontData& d = data(font);
    ASSERT_TRUE(d.renderGlyphs(U"A\u3001"));
    ASSERT_TRUE(d.renderVerticalGlyphs(U"A\u3001"));
    // No vertical form: the horizontal record is reused.
    EXPECT_EQ(d.findGlyph(U'A' | FontData::VerticalKeyBit), d.findGlyph(U'A'));
    if (d.verticalTableSize() > 0) {
        EXPECT_NE(d.findGlyph(0x3001 | FontData::VerticalKeyBit), d.findGlyph(0x3001));
    }
    const Array<Glyph> glyphs = font.id() ? fonts().getVerticalGlyphs(font.id(), U"A\t") : Array<Glyph>();
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].xAdvance, d.tabWidth());
    EXPECT_EQ(glyphs[1].yAdvance, d.tabWidth());
    EXPECT_GT(glyphs[0].yAdvance, 0);
}

TEST_F(FontAtlas, OutlinesInPixelsWithYDown) {
    const Font font(64);
    const OutlineGlyph outline = fonts().getOutlineGlyph(font.id(), U'I');
    ASSERT_FALSE(outline.empty());
    double minY = 1e9, maxY = -1e9;
    for (const auto& contour : outline)
        for (const auto& segment : contour) {
            EXPECT_GE(segment.size(), 2u);
            EXPECT_LE(segment.size(), 4u);
            for (const Vec2& p : segment) {
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        }
    // Above the baseline means negative y; the letter is roughly cap height tall.
    EXPECT_LT(minY, -30);
    EXPECT_LE(maxY, 1);
    EXPECT_TRUE(fonts().getOutlineGlyph(font.id(), 0xF0000).empty());
    EXPECT_TRUE(fonts().getOutlineGlyph(0, U'I').empty());
}

// A face's glyph may span 32,767 units at 16 units per em: FreeType would allocate its bitmap,
// hundreds of megabytes, before the atlas could refuse it, and at every frame that drew it. It is
// refused from the outline's box before it is rendered (in the atlas and painted into an image),
// each side alone too, and not asked for again; a glyph as wide as an atlas row takes still fits.
TEST_F(FontAtlas, AGlyphPastTheAtlasIsRefusedBeforeItIsRenderedAndOnlyOnce) {
    CraftedFace crafted;
    crafted.unitsPerEm = 16; // FreeType's least: a unit a pixel at size 16
    crafted.ascender = 14;
    crafted.descender = -2;
    crafted.glyphs = {
        {U'A', 0, 0, 8, 12, 10},
        {0xE000, 0, 0, 32767, 32767, 16}, // both sides
        {0xE001, 0, 0, 32767, 64, 16},    // wide
        {0xE002, 0, 0, 64, 32767, 16},    // tall
        {0xE003, 0, 0, 508, 8, 512},      // a 512-pixel row less its 4 pixels of room
        {0xE004, 0, 0, 509, 8, 512},      // one past
    };
    const std::filesystem::path file = m_xdg / "tall.ttf";
    std::ofstream(file, std::ios::binary) << CraftTrueType(crafted);
    const Font font(16, FilePath(Unicode::FromUTF8(file.string())));
    ASSERT_NE(font.id(), 0u);
    FontData& d = data(font);
    ASSERT_EQ(detail::AtlasWidthForFontSize(16), 512);
    ASSERT_TRUE(d.renderGlyphs(U"A\uE003"));
    ASSERT_NE(d.findGlyph(U'A'), nullptr);
    const GlyphInfo* row = d.findGlyph(0xE003);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->width, 508);

    for (const char32_t ch : {char32_t(0xE000), char32_t(0xE001), char32_t(0xE002), char32_t(0xE004)}) {
        SCOPED_TRACE(testing::Message() << std::hex << uint32(ch));
        const String text(1, ch);
        const int64 loads = d.glyphLoads();
        std::size_t largest = 0;
        {
            const test::LargestAllocation allocation;
            EXPECT_TRUE(d.renderGlyphs(text));
            Image image(32, 32);
            font(text).paint(image, Point(0, 0));
            largest = allocation.bytes();
        }
        EXPECT_LT(largest, std::size_t{1} << 20);
        EXPECT_EQ(d.findGlyph(ch), nullptr);
        EXPECT_EQ(d.glyphLoads(), loads + 2) << "once cached, once painted";
        // Each frame that draws it again asks nothing of FreeType.
        renderer().clearRecords();
        font(text + U"A").draw(Vec2(0, 0));
        EXPECT_TRUE(d.renderGlyphs(text));
        EXPECT_EQ(d.glyphLoads(), loads + 2);
        EXPECT_EQ(renderer().pending().size(), 1u) << "the A";
    }
}


// A face's 'sbix' strike may hold a PNG of 70 bytes whose header states 16,000 pixels a side:
// FreeType allocates the whole bitmap (1 GB, 7 s) before it decodes a pixel, and a font of the
// Bitmap style reads the strike. Such a glyph is refused from the PNG's header before FreeType
// decodes it, by the bound the atlas sets an outline (a row less 4 pixels, 4,096 rows), each side
// alone too; it is named in the log once and not asked for again, painted or drawn. Making the
// font reads only the space's advance, whatever its bitmap. The strike's other glyphs draw.
TEST_F(FontAtlas, AStrikeBitmapPastTheAtlasIsRefusedBeforeFreeTypeDecodesIt) {
    CraftedFace crafted;
    crafted.unitsPerEm = 16;
    crafted.ascender = 14;
    crafted.descender = -2;
    crafted.sbixPixelsPerEm = 16;
    crafted.glyphs = {
        {U' ', 0, 0, 1, 1, 5, 4096, 4096},
        {U'A', 0, 0, 8, 12, 10, 8, 12},
        {0xE000, 0, 0, 8, 12, 16, 16000, 16000},
        {0xE001, 0, 0, 8, 12, 16, 509, 8},  // a 512-pixel row less its 4 pixels of room, and one
        {0xE002, 0, 0, 8, 12, 16, 8, 4097}, // the atlas's most rows, and one
        {0xE003, 0, 0, 8, 12, 16, 508, 8},
        {0xE004, 0, 0, 8, 12, 16, 8, 4096},
    };
    const std::filesystem::path file = m_xdg / "strike.ttf";
    std::ofstream(file, std::ios::binary) << CraftTrueType(crafted);
    const FilePath path = Unicode::FromUTF8(file.string());
    takeWarnings();
    std::optional<Font> made;
    {
        const test::LargestAllocation allocation;
        made.emplace(16, path, FontStyle::Bitmap);
        EXPECT_LT(allocation.bytes(), std::size_t{1} << 20) << "the space's bitmap";
    }
    const Font& font = *made;
    ASSERT_NE(font.id(), 0u);
    FontData& d = data(font);
    EXPECT_EQ(d.tabWidth(), 20) << "four of the space's advance";
    ASSERT_TRUE(d.renderGlyphs(U"A\uE003"));
    const GlyphInfo* a = d.findGlyph(U'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 8);
    EXPECT_EQ(a->height, 12);
    EXPECT_EQ(d.atlas()[a->y + 5][a->x + 4].a, 255) << "the PNG's black, as coverage";
    const GlyphInfo* row = d.findGlyph(0xE003);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->width, 508);
    EXPECT_TRUE(takeWarnings().empty());

    const struct {
        char32_t ch;
        const char32_t* refused; // the bitmap's sides as named; none: let through
    } cases[] = {{0xE000, U"16000 x 16000"}, {0xE001, U"509 x 8"}, {0xE002, U"8 x 4097"}, {0xE004, nullptr}};
    Image image(32, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << uint32(c.ch));
        const String text(1, c.ch);
        {
            const test::LargestAllocation allocation;
            EXPECT_TRUE(d.renderGlyphs(text));
            font(text).paint(image, Point(0, 0));
            EXPECT_LT(allocation.bytes(), std::size_t{1} << 20);
        }
        // The tallest bitmap the bound lets through finds no room left in the atlas.
        EXPECT_EQ(d.findGlyph(c.ch), nullptr);
        if (c.refused) {
            const String glyph = FormatPlaceholders(U"{0}", 3 + uint32(c.ch - 0xE000));
            EXPECT_EQ(takeWarnings(), Array<String>{U"⚠️ Font file \"" + path + U"\": glyph " + glyph +
                                                U" refused: its bitmap of " + c.refused +
                                                U" pixels is past the 508 x 4096 pixels and 16 MiB a glyph may take"});
        } else {
            EXPECT_TRUE(takeWarnings().empty());
        }
        font(text + U"A").draw(Vec2(0, 0));
        EXPECT_TRUE(d.renderGlyphs(text));
        font(text).paint(image, Point(0, 0));
        EXPECT_TRUE(takeWarnings().empty()) << "named once";
    }
}

} // namespace font_atlas_test
} // namespace hvn
