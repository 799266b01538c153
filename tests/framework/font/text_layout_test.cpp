// Text layout: line counting, layout and ink boxes, wrapping into areas with "...", glyph lists,
// painting into images, and the drawn quads rasterised through the atlas against the text
// painted straight from the face.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "framework/font/font.hpp"
#include "tests/framework/font/font_engine_fixture.hpp"

namespace hvn {
namespace text_layout_test {

// Gives each test a font of size 20 and an empty draw record. The helpers look up the font's glyph
// records, from which the tests work out the positions they expect.
class TextLayout : public test::FontEngine {
protected:
    void SetUp() override {
        FontEngine::SetUp();
        if (HasFatalFailure()) return;
        // A font can be made only once the base SetUp has started the engine, hence the optional
        // instead of a plain member.
        m_fontHolder.emplace(20);
        ASSERT_NE((*m_fontHolder).id(), 0u);
        // Drops whatever was recorded during the set-up, so that pending() holds just the test's
        // own draws.
        renderer().clearRecords();
    }
    FontData& data() { return fonts().data((*m_fontHolder).id()); }
    // Renders the character before looking it up, because a record exists only for characters that
    // have been rendered.
    const GlyphInfo& glyph(char32_t ch) {
        data().renderGlyphs(String(1, ch));
        return *data().findGlyph(ch);
    }
    int32 advance(char32_t ch) { return glyph(ch).xAdvance; }
    // The drawn rectangles' left edges, in drawing order.
    std::vector<float> drawnLefts() {
        std::vector<float> lefts;
        for (const DrawCall& call : renderer().pending()) lefts.push_back(call.args[0]);
        return lefts;
    }
    void TearDown() override {
        // The font has to go before the engine that holds its data is shut down.
        m_fontHolder.reset();
        FontEngine::TearDown();
    }
    // Made once the engine runs.
    std::optional<Font> m_fontHolder;
};

TEST_F(TextLayout, LinesCountBreaksAndTheFirstDrawnCharacter) {
    const double h = (*m_fontHolder).height();
    struct Case {
        const char32_t* text;
        double height;
        size_t quads;
    };
    // A break before the first drawn character adds no height and one after it does, so "\nb" is h
    // and "a\n" is 2h. Tabs alone and the control characters produce no quad. The last literal is
    // split because "\x01b" would be read as the single character 0x1B.
    const Case cases[] = {
        {U"", 0, 0},          {U"a", h, 1},    {U"a\nb", 2 * h, 2}, {U"\nb", h, 1},
        {U"a\n", 2 * h, 1},   {U"\t\t", 0, 0}, {U"a\r\x01" U"b", h, 2},
    };
    for (const Case& c : cases) {
        // Cleared for each case so that the number of quads is that of this text alone.
        renderer().clearRecords();
        const RectF box = (*m_fontHolder)(c.text).draw(Vec2(3, 4));
        EXPECT_EQ(box.h, c.height) << String(c.text).toUTF8();
        EXPECT_EQ(box.y, 4);
        EXPECT_EQ(renderer().pending().size(), c.quads) << String(c.text).toUTF8();
        if (c.height == 0) {
            EXPECT_EQ(box, RectF(3, 4, 0, 0));
        }
    }
    // The region keeps the width of the tabs although draw reports an empty box for the same text;
    // the height is 0 in both.
    EXPECT_EQ((*m_fontHolder)(U"\t\t").region(), Rect(0, 0, 2 * data().tabWidth(), 0));
}

TEST_F(TextLayout, RegionAndInkBox) {
    EXPECT_EQ((*m_fontHolder)(U"AB").region(Vec2(0, 0)), RectF(0, 0, advance(U'A') + advance(U'B'), (*m_fontHolder).height()));
    EXPECT_EQ((*m_fontHolder)(U"AB\nA").region(Vec2(0, 0)).h, 2 * (*m_fontHolder).height());
    EXPECT_EQ((*m_fontHolder)(U"").region(Vec2(0, 0)), RectF(0, 0, 0, 0));
    // Breaks without a drawn character count no lines, unlike the break in "AB\nA" above.
    EXPECT_EQ((*m_fontHolder)(U"\n\n").region(Vec2(0, 0)), RectF(0, 0, 0, 0));

    const RectF space = (*m_fontHolder)(U" ").boundingRect();
    // A space has no ink, but its advance still gives the ink box a width; the height stays 0.
    EXPECT_EQ(space.w, advance(U' '));
    EXPECT_EQ(space.h, 0);
    const GlyphInfo& i = glyph(U'I');
    // The ink box is the glyph's bitmap moved by its offset from the pen, with no part of the line
    // height in it.
    EXPECT_EQ((*m_fontHolder)(U"I").boundingRect(Vec2(10, 20)), RectF(10 + i.offsetX, 20 + i.offsetY, i.width, i.height));
    EXPECT_EQ((*m_fontHolder)(U"").boundingRect(), RectF(0, 0, 0, 0));
    const Array<int32> advances = (*m_fontHolder)(U"a\t\nb\x7f").getXAdvances();
    // One entry per character: the tab gives the tab width, while the line break and U+007F give
    // 0.
    EXPECT_EQ(advances, (Array<int32>{advance(U'a'), data().tabWidth(), 0, advance(U'b'), 0}));
}

TEST_F(TextLayout, DrawPlacesEachGlyphAtPenPlusOffset) {
    const RectF box = (*m_fontHolder)(U"Hi").draw(Vec2(10, 20), ColorF(0.5, 0.25, 1, 1));
    const GlyphInfo& h = glyph(U'H');
    const GlyphInfo& i = glyph(U'i');
    ASSERT_EQ(renderer().pending().size(), 2u);
    const DrawCall& second = renderer().pending()[1];
    EXPECT_EQ(second.kind, DrawKind::TextureRegion);
    // The pen for the second glyph has moved by the advance of H alone; the offset of i shifts its
    // quad but not the pen.
    EXPECT_FLOAT_EQ(second.args[0], 10 + h.xAdvance + i.offsetX);
    EXPECT_FLOAT_EQ(second.args[1], 20 + i.offsetY);
    EXPECT_FLOAT_EQ(second.args[2] - second.args[0], i.width);
    // Texture coordinates are fractions of the atlas width, which is 768 here.
    EXPECT_FLOAT_EQ(second.args[4], i.x / 768.0f);  // uv left
    EXPECT_FLOAT_EQ(second.args[8], 0.5f);           // colour r
    EXPECT_EQ(second.state.texture, fonts().getTexture((*m_fontHolder).id()).id());
    // The last glyph adds its offset as well as its advance to the box: with an advance of 14 for
    // H and an offset of 2 and advance of 6 for i, the width would be 22.
    EXPECT_EQ(box, RectF(10, 20, h.xAdvance + i.offsetX + i.xAdvance, (*m_fontHolder).height()));
}

TEST_F(TextLayout, DrawInAreaWrapsCutsAndRefuses) {
    const double h = (*m_fontHolder).height();
    const int32 a = advance(U'a');
    const std::vector<float> none;
    // Lower than one line, or narrower than a glyph's advance: false, nothing drawn.
    EXPECT_FALSE((*m_fontHolder)(U"a").draw(RectF(0, 0, 100, h - 1)));
    EXPECT_TRUE(renderer().pending().empty());
    // The height would do for three lines, but the area is one pixel narrower than the glyph's
    // advance, so wrapping cannot help.
    EXPECT_FALSE((*m_fontHolder)(U"aa").draw(RectF(0, 0, a - 1, 3 * h)));
    EXPECT_TRUE(renderer().pending().empty());

    // Fits on two lines.
    EXPECT_TRUE((*m_fontHolder)(U"aaaa").draw(RectF(5, 7, 2 * a + 1, 2 * h)));
    // The area is two advances and one pixel wide, so the third glyph starts the second line. Its
    // pen is back at the area's left edge, 5, and one line height below the top, 7.
    ASSERT_EQ(renderer().pending().size(), 4u);
    EXPECT_FLOAT_EQ(renderer().pending()[2].args[0], 5 + glyph(U'a').offsetX);
    EXPECT_FLOAT_EQ(renderer().pending()[2].args[1], float(7 + h + glyph(U'a').offsetY));

    // Too long for one line: the line ends with "...".
    renderer().clearRecords();
    // 40 glyphs in an area 12 advances wide and one line high, so the text has to be cut.
    const String text(40, U'a');
    const double width = 12 * a;
    EXPECT_FALSE((*m_fontHolder)(text).draw(RectF(0, 0, width, h)));
    const auto& calls = renderer().pending();
    // The checks below index the last four quads, so there must be that many.
    ASSERT_GE(calls.size(), 4u);
    // A quad does not say which character it shows; its left texture coordinate does, because each
    // glyph has its own place in the atlas.
    const float dotU = glyph(U'.').x / 768.0f;
    for (size_t k = calls.size() - 3; k < calls.size(); ++k) EXPECT_FLOAT_EQ(calls[k].args[4], dotU) << k;
    // Glyphs must have been taken off the end of the line until the dots fit, so the last dot ends
    // within the area.
    EXPECT_LE(calls.back().args[2], width);
    // The quad before the dots is a letter, which shows that there are exactly three dots and that
    // part of the text was kept.
    EXPECT_NE(calls[calls.size() - 4].args[4], dotU);

    // Even "..." does not fit once the line is emptied: nothing is added.
    renderer().clearRecords();
    // The area is as wide as a single i. Removing glyphs to make room empties the line, and three
    // dots are still too wide.
    EXPECT_FALSE((*m_fontHolder)(U"iiii").draw(RectF(0, 0, advance(U'i'), h)));
    EXPECT_TRUE(renderer().pending().empty());
}

TEST_F(TextLayout, GlyphListsAndIteration) {
    const Array<Glyph> glyphs = fonts().getGlyphs((*m_fontHolder).id(), U"a\tb\n");
    // Control characters stay in the list, so the index of an entry is the character's position in
    // the text. The line break has an advance of 0, the tab its width and no texture.
    ASSERT_EQ(glyphs.size(), 4u);
    for (int32 k = 0; k < 4; ++k) EXPECT_EQ(glyphs[k].index, k);
    EXPECT_EQ(glyphs[0].codePoint, U'a');
    EXPECT_EQ(glyphs[0].xAdvance, advance(U'a'));
    EXPECT_EQ(glyphs[0].texture.size, Float2(float(glyph(U'a').width), float(glyph(U'a').height)));
    EXPECT_EQ(glyphs[0].texture.texture.id(), fonts().getTexture((*m_fontHolder).id()).id());
    EXPECT_EQ(glyphs[1].xAdvance, data().tabWidth());
    EXPECT_EQ(glyphs[1].texture.texture.id(), 0u);
    EXPECT_EQ(glyphs[1].texture.size, Float2(0, 0));
    EXPECT_EQ(glyphs[3].xAdvance, 0);

    int32 expected = 0;
    for (const Glyph& g : (*m_fontHolder)(U"xyz")) {
        EXPECT_EQ(g.index, expected);
        EXPECT_EQ(g.codePoint, U"xyz"[expected]);
        ++expected;
    }
    // Catches an iteration that ends early or yields nothing, which the checks inside the loop
    // would miss.
    EXPECT_EQ(expected, 3);
}

TEST_F(TextLayout, PaintIntoAnImage) {
    Image image(200, 60, Color(0, 0, 0, 255));
    const Rect painted = (*m_fontHolder)(U"Hi").paint(image, Point(5, 6), Color(255, 0, 0, 255));
    // Unlike the box returned by draw, the width ends with the bitmap width of the last glyph and
    // not with its advance.
    EXPECT_EQ(painted, Rect(5, 6, advance(U'H') + glyph(U'i').width, (*m_fontHolder).height()))
        << "the pen plus the bitmap width";
    int32 red = 0;
    for (const Color& c : image) {
        red += c.r > 0;
        // The background is black and the colour pure red, so blending can change no channel but
        // red.
        EXPECT_EQ(c.g, 0);
        EXPECT_EQ(c.a, 255) << "paint keeps the image's alpha";
    }
    EXPECT_GT(red, 0);

    // A character missing from the face is painted with its glyph 0.
    Image missing(60, 40, Color(0, 0, 0, 0));
    (*m_fontHolder)(U"\U000F0000").overwrite(missing, Point(0, 0));
    // The image starts fully transparent, so a pixel with alpha above 0 was written by overwrite.
    int32 inked = 0;
    for (const Color& c : missing) inked += c.a > 0;
    EXPECT_GT(inked, 0);
}

// The quads the renderer received, each filled with its atlas rectangle: what a GPU would draw
// with point sampling and no blending.
Image RasteriseThroughAtlas(const std::vector<DrawCall>& calls, const Image& atlas, const Point& size) {
    Image out(size_t(size.x), size_t(size.y), Color(0, 0, 0, 0));
    for (const DrawCall& call : calls) {
        const int32 left = int32(call.args[0]), top = int32(call.args[1]);
        const int32 w = int32(call.args[2] - call.args[0]), h = int32(call.args[3] - call.args[1]);
        // The coordinates are floats, so the product may fall just short of a whole number:
        // 299.99998 must become 299 + 1, which rounding gives and truncation would not.
        const int32 u = int32(std::lround(call.args[4] * atlas.width())), v = int32(std::lround(call.args[5] * atlas.height()));
        // Cuts the glyph out of the atlas and writes it at the quad's position. White is as good
        // as any colour, because the comparison looks at alpha.
        atlas.clipped(u, v, w, h).overwrite(out, Point(left, top), Color(255, 255, 255, 255));
    }
    return out;
}

TEST_F(TextLayout, DrawnTextMatchesTextPaintedFromTheFace) {
    // The first text brings a break, a tab and spaces into the comparison, the second full-width
    // characters and punctuation.
    for (const char32_t* text : {U"Halvern 0.4\n\tfonts: ABC xyz", U"日本語のテキスト、です。"}) {
        renderer().clearRecords();
        (*m_fontHolder)(text).draw(Vec2(4, 3));
        const Image drawn = RasteriseThroughAtlas(renderer().pending(), data().atlas(), Point(320, 64));
        Image painted(320, 64, Color(0, 0, 0, 0));
        (*m_fontHolder)(text).overwrite(painted, Point(4, 3));
        // The loop below runs over both images with one index, so their sizes have to agree first.
        ASSERT_EQ(drawn.size(), painted.size());
        int32 differing = 0, inked = 0;
        for (uint32 k = 0; k < drawn.num_pixels(); ++k) {
            // Alpha is the glyph's coverage, so an equal alpha at each pixel means that both paths
            // put the same bitmaps in the same places.
            differing += drawn.data()[k].a != painted.data()[k].a;
            inked += drawn.data()[k].a > 0;
        }
        EXPECT_EQ(differing, 0) << String(text).toUTF8();
        // Two blank images would also agree; this requires that text was really drawn.
        EXPECT_GT(inked, 100);
    }
}

} // namespace text_layout_test
} // namespace hvn
