// Distance-field fonts: start-up, the null font, atlas packing, the shared glyph-0 record and the
// layout operations (lines, tabs, scaling, glyph lists).
#include <gtest/gtest.h>

#include <cmath>

#include "framework/core/values/color.hpp"
#include "tests/framework/font/sdf_font_fixture.hpp"

namespace hvn {
namespace sdf_font_test {

class SDFFonts : public test::SDFFontEngine {
protected:
    SDFFontData& data(uint32 id) { return sdf().data(id); }
    // Renders the character on demand and returns its record. On a failure the expectations are
    // recorded and an empty static record is returned, so the caller does not dereference null.
    const SDFGlyphInfo& glyph(uint32 id, char32_t ch) {
        EXPECT_TRUE(sdf().preload(id, String(1, ch)));
        const SDFGlyphInfo* r = data(id).findGlyph(ch);
        EXPECT_NE(r, nullptr);
        static const SDFGlyphInfo none;
        return r ? *r : none;
    }
};

// Uses the messages the fixture kept during SetUp. The positions are counted from the end, so
// messages logged earlier in the start-up do not matter.
TEST_F(SDFFonts, StartLogsTheNullFontThenReadiness) {
    ASSERT_GE(m_initLog.size(), 2u);
    const auto& last = m_initLog.back();
    const auto& beforeLast = m_initLog[m_initLog.size() - 2];
    EXPECT_EQ(beforeLast.second, U"💠 Created SDFFont[0(null)]");
    EXPECT_EQ(last.second, U"ℹ️ CSDFFont initialized");
}

TEST_F(SDFFonts, NullFontAndFontsThatDoNotOpen) {
    // Empties the log so that the check after the two failed creations sees their messages alone:
    // a font that cannot be made gives id 0 and logs nothing.
    logger().take();
    EXPECT_EQ(sdf().create(U"missing.ttf", 32, FontStyle::Default), 0u);
    EXPECT_EQ(regular(0), 0u);
    EXPECT_TRUE(logger().take().empty());

    EXPECT_EQ(sdf().familyName(0), U"");
    EXPECT_EQ(sdf().baseSize(0), 0);
    EXPECT_FALSE(sdf().preload(0, U"A"));
    // Drawing with the null font returns the pen position with an empty size and sends nothing to
    // the renderer.
    EXPECT_EQ(sdf().draw(0, 32, U"A", Vec2(5, 6), ColorF(1.0), 1.0), RectF(5, 6, 0, 0));
    EXPECT_TRUE(renderer().pending().empty());
    EXPECT_EQ(sdf().region(0, 32, U"A", 1.0), RectF(0, 0, 0, 0));
    EXPECT_EQ(sdf().boundingRect(0, 32, U"A", 1.0), RectF(0, 0, 0, 0));
    EXPECT_TRUE(sdf().getXAdvances(0, 32, U"A").empty());
    // The null font still answers with one entry per character, but the entries stay at their
    // defaults: the second has index 0, not 1.
    const Array<SDFGlyph> glyphs = sdf().getGlyphs(0, U"AB");
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[1].codePoint, 0u);
    EXPECT_EQ(glyphs[1].index, 0);
}

TEST_F(SDFFonts, FirstGlyphsPackIntoTheAtlasTwoColumnsApart) {
    const uint32 id = regular(32);
    ASSERT_NE(id, 0u);
    SDFFontData& font = data(id);
    EXPECT_GT(font.height(), 0.0);
    EXPECT_DOUBLE_EQ(font.height(), font.ascent() + font.descent());
    EXPECT_GT(font.descent(), 0.0) << "the line reaches below the baseline";
    EXPECT_GE(font.height(), 32.0);
    // Removes the message of the font's own creation. The logged() call below empties the log
    // again, which lets the end of the test require that later preloads logged nothing.
    logger().take();
    ASSERT_TRUE(sdf().preload(id, U"AB "));
    EXPECT_TRUE(logged(U"ℹ️ Created SDFFont texture (size: 768x256)"));
    EXPECT_EQ(font.atlas().size(), Point(768, 256));
    EXPECT_EQ(sdf().getTexture(id).size(), Point(768, 256));
    EXPECT_TRUE(sdf().getTexture(id).isSDF());

    const SDFGlyphInfo& a = *font.findGlyph(U'A');
    const SDFGlyphInfo& b = *font.findGlyph(U'B');
    const SDFGlyphInfo& space = *font.findGlyph(U' ');
    EXPECT_EQ(a.bitmapRect.pos(), Vec2(1, 1));
    EXPECT_GT(a.bitmapRect.w, 0);
    // One column before the first glyph and two between neighbours: if A were 20 wide, it would
    // cover columns 1 to 20 and B would start at 23.
    EXPECT_EQ(b.bitmapRect.pos(), Vec2(1 + a.bitmapRect.w + 2, 1));
    // The space has no outline: its bitmap is the margins alone.
    const double s = font.shapeScale();
    // A margin of 1.5 shape units on both sides makes 3, scaled to pixels and rounded to the
    // nearest: a scale of 2.5 gives floor(7.5 + 0.5) = 8.
    EXPECT_EQ(space.bitmapRect.w, std::floor(3 * s + 0.5));
    EXPECT_EQ(space.bitmapRect.h, std::floor(3 * s + 0.5));
    EXPECT_GT(space.xAdvance, 0);
    // The tab takes the space's hinted advance at the base size, the record the outline's.
    EXPECT_NEAR(font.tabWidth(), 4 * space.xAdvance, 4.0);
    // The offset runs from the top of the line to the top of the bitmap, which lies one margin
    // above the ink. With an ascent of 30, a bearing of 22 and s = 2 it is 30 - 22 - 3 = 5.
    EXPECT_NEAR(a.offset.y, font.ascent() - a.bearingY - 1.5 * s, 1e-9);

    // Glyph pixels are opaque, the rest of the atlas empty.
    const Image& atlas = font.atlas();
    EXPECT_EQ(atlas[0][0], Color(0, 0, 0, 0));
    EXPECT_EQ(atlas[1][1].a, 255);
    // The atlas is indexed by row, then column. A covers columns 1 to w, so w + 1 is the first
    // column of the gap before B.
    EXPECT_EQ(atlas[1][int32(a.bitmapRect.w) + 1], Color(0, 0, 0, 0));

    // Known characters render nothing more; a new one fills the texture in place.
    EXPECT_TRUE(sdf().preload(id, U"BA"));
    // Still the records of A, B and the space: asking for known characters in another order adds
    // none.
    EXPECT_EQ(font.glyphInfos().size(), 3u);
    EXPECT_TRUE(sdf().preload(id, U"C"));
    EXPECT_EQ(font.glyphInfos().size(), 4u);
    EXPECT_TRUE(logger().take().empty());
}

TEST_F(SDFFonts, SynthesisedStylesWidenTheGlyphs) {
    // The plain glyph at the same base size is the yardstick, and each style must be strictly
    // wider, so a style that was ignored would fail.
    const double plain = glyph(regular(32), U'l').bitmapRect.w;
    for (const FontStyle style : {FontStyle::Bold, FontStyle::Italic, FontStyle::BoldItalic}) {
        const uint32 id = regular(32, style);
        EXPECT_GT(glyph(id, U'l').bitmapRect.w, plain) << int32(style);
    }
}

TEST_F(SDFFonts, CharactersNoFaceHasShareTheGlyphZeroRecord) {
    const uint32 id = regular(24);
    SDFFontData& font = data(id);
    // The private-use character comes first, so the record for glyph 0 takes index 0.
    ASSERT_TRUE(sdf().preload(id, U"\uE000"));
    ASSERT_TRUE(font.nullCharacterIndex().has_value());
    EXPECT_EQ(*font.nullCharacterIndex(), 0u);
    ASSERT_TRUE(sdf().preload(id, U"\uE001A"));
    // Two records for three characters: U+E001 is mapped to the existing record 0 instead of
    // getting its own, and A takes the next index, 1.
    EXPECT_EQ(font.glyphInfos().size(), 2u);
    EXPECT_EQ(font.glyphTable().at(U'\uE001'), 0u);
    EXPECT_EQ(font.glyphTable().at(U'A'), 1u);
}

TEST_F(SDFFonts, LinesCountBreaksAndTheFirstDrawnCharacter) {
    const uint32 id = regular(32);
    // The font is made at 32 and drawn at 48, so k is 1.5 and a line is 1.25 * 1.5 = 1.875 times
    // the font's height. A size other than the base size shows that both factors are applied.
    const double size = 48, k = size / 32, lineSpacing = 1.25;
    const double line = lineSpacing * sdf().height(id) * k;
    struct Case {
        const char32_t* text;
        int32 lines;
    };
    // A break before the first drawn character adds no line, so "\nA" is one line high, while a
    // break after one does, even with nothing behind it: "A\n" is two.
    for (const Case& c : {Case{U"A\nB", 2}, Case{U"\nA", 1}, Case{U"A\n", 2}, Case{U"A", 1}}) {
        const RectF drawn = sdf().draw(id, size, c.text, Vec2(10, 20), ColorF(1.0), lineSpacing);
        EXPECT_EQ(drawn.pos(), Vec2(10, 20));
        EXPECT_NEAR(drawn.h, c.lines * line, 1e-9) << String(c.text).toUTF8();
        EXPECT_NEAR(sdf().region(id, size, c.text, lineSpacing).h, c.lines * line, 1e-9);
    }
    // Drops the quads of the cases above, so that the empty string is seen to send none.
    renderer().clearRecords();
    EXPECT_EQ(sdf().draw(id, size, U"", Vec2(3, 4), ColorF(1.0), 1.0), RectF(3, 4, 0, 0));
    EXPECT_TRUE(renderer().pending().empty());

    // Tabs alone: nothing is drawn, but the layout box is as wide as the tabs.
    const double tab = k * data(id).tabWidth();
    EXPECT_EQ(sdf().draw(id, size, U"\t\t\t", Vec2(3, 4), ColorF(1.0), 1.0), RectF(3, 4, 0, 0));
    EXPECT_EQ(sdf().region(id, size, U"\t\t\t", 1.0), RectF(0, 0, 3 * tab, 0));
    // The list has one entry per character, with tabs scaled like glyphs and 0 for control
    // characters, so its indices match those of the text.
    EXPECT_EQ(sdf().getXAdvances(id, size, U"\tA\n\r"),
              (Array<double>{tab, k * glyph(id, U'A').xAdvance, 0.0, 0.0}));
}

// Compares size 32 with 64, so each measure must double. The text holds a descender and a tab,
// which brings the tab width and the vertical offsets into the comparison.
TEST_F(SDFFonts, DoubleSizeDoublesAdvancesOffsetsAndBoxes) {
    const uint32 id = regular(32);
    const String text = U"Ag\tW";
    const RectF region1 = sdf().region(id, 32, text, 1.0), region2 = sdf().region(id, 64, text, 1.0);
    EXPECT_NEAR(region2.w, 2 * region1.w, 1e-9);
    EXPECT_NEAR(region2.h, 2 * region1.h, 1e-9);
    const RectF ink1 = sdf().boundingRect(id, 32, text, 1.0), ink2 = sdf().boundingRect(id, 64, text, 1.0);
    EXPECT_NEAR(ink2.x, 2 * ink1.x, 1e-9);
    EXPECT_NEAR(ink2.y, 2 * ink1.y, 1e-9);
    EXPECT_NEAR(ink2.w, 2 * ink1.w, 1e-9);
    const Array<double> adv1 = sdf().getXAdvances(id, 32, text), adv2 = sdf().getXAdvances(id, 64, text);
    for (size_t i = 0; i < adv1.size(); ++i) EXPECT_NEAR(adv2[i], 2 * adv1[i], 1e-9);

    renderer().clearRecords();
    sdf().draw(id, 32, text, Vec2(0, 0), ColorF(1.0), 1.0);
    // A copy, because the records are cleared before the second draw. The second list can stay a
    // reference, as nothing is drawn after it.
    const std::vector<DrawCall> small = renderer().pending();
    renderer().clearRecords();
    sdf().draw(id, 64, text, Vec2(0, 0), ColorF(1.0), 1.0);
    const std::vector<DrawCall>& large = renderer().pending();
    ASSERT_EQ(small.size(), 3u);  // the tab draws nothing
    ASSERT_EQ(large.size(), small.size());
    for (size_t i = 0; i < small.size(); ++i) {
        ASSERT_EQ(small[i].kind, DrawKind::TextureRegion);
        // The first four arguments are the quad's left, top, right and bottom edges. They double
        // only because both draws start at (0, 0); a pen elsewhere would add a part that does not
        // scale. The tolerance is wider since they are stored as floats.
        for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(large[i].args[j], 2 * small[i].args[j], 1e-3) << i << ' ' << j;
    }
}

// The list takes no size: offsets and advances are those of the record at the base size. The tab
// keeps its place in the list with its width as advance and an empty texture region.
TEST_F(SDFFonts, GlyphListKeepsPositionsAndTabWidth) {
    const uint32 id = regular(32);
    const Array<SDFGlyph> glyphs = sdf().getGlyphs(id, U"A\tB");
    ASSERT_EQ(glyphs.size(), 3u);
    const SDFGlyphInfo& a = *data(id).findGlyph(U'A');
    for (int32 i = 0; i < 3; ++i) EXPECT_EQ(glyphs[i].index, i);
    EXPECT_EQ(glyphs[0].codePoint, U'A');
    EXPECT_EQ(glyphs[0].texture.size, Float2(float(a.bitmapRect.w), float(a.bitmapRect.h)));
    EXPECT_EQ(glyphs[0].offset, a.offset);
    EXPECT_EQ(glyphs[0].xAdvance, a.xAdvance);
    EXPECT_EQ(glyphs[0].yAdvance, 0.0);
    EXPECT_EQ(glyphs[1].xAdvance, data(id).tabWidth());
    EXPECT_EQ(glyphs[1].texture.size, Float2(0, 0));
}

} // namespace sdf_font_test
} // namespace hvn
