// The text walk both font kinds lay out with, on a made-up font: where glyphs go, the lines and
// right edge a run reports, and the box the glyphs and tabs cover.
#include "framework/font/text_walk.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace hvn {
namespace text_walk_test {

using detail::GlyphBox;

// 'a': 10 wide, advance 12; 'b': drawn 2 right of and 3 below the pen, 5 x 6, advance 8; 'c':
// drawn 3 left of and 1 below the pen, 4 x 4, advance 6. No other character has a glyph.
const std::map<char32_t, GlyphBox> kFont = {
    {U'a', {0, 0, 10, 20, 12}},
    {U'b', {2, 3, 5, 6, 8}},
    {U'c', {-3, 1, 4, 4, 6}},
};
const detail::TextStep kStep{30, 16};

const GlyphBox* Find(char32_t ch) {
    const auto it = kFont.find(ch);
    return it == kFont.end() ? nullptr : &it->second;
}
GlyphBox Box(const GlyphBox& box) { return box; }

struct Placed {
    char32_t ch;
    double x, y;
    bool operator==(const Placed&) const = default;
};

TEST(TextWalk, PlacesGlyphsLineByLineFromTheOrigin) {
    std::vector<Placed> placed;
    const std::u32string text = U"ab\t\x01z\nb";
    const detail::TextRun run =
        detail::PlaceText(text, Vec2{100, 50}, kStep, Find, Box, [&](const GlyphBox& r, const GlyphBox&, double x, double y) {
            placed.push_back({&r == &kFont.at(U'a') ? U'a' : U'b', x, y});
        });
    // The control and the glyphless 'z' take no room; the break goes back to x 100, 30 lower.
    const std::vector<Placed> expected = {{U'a', 100, 50}, {U'b', 114, 53}, {U'b', 102, 83}};
    EXPECT_EQ(placed, expected);
    EXPECT_EQ(run.lines, 2);
    EXPECT_DOUBLE_EQ(run.right, 100 + 12 + 8 + 16); // the tab's end
    EXPECT_TRUE(run.any);
}

// Runs that end on a glyph, so the right edge is a glyph's: its drawn left (the pen moved by its
// offset, on either side) plus its advance, and every glyph after the first stands where the
// advances before it left the pen.
TEST(TextWalk, PlacedRunEndsAtTheFurthestGlyphsLeftPlusItsAdvance) {
    struct Case {
        std::u32string text;
        std::vector<Placed> placed;
        int32 lines;
        double right;
    };
    const Case cases[] = {
        {U"b", {{U'b', 102, 53}}, 1, 102 + 8},
        {U"ab", {{U'a', 100, 50}, {U'b', 114, 53}}, 1, 114 + 8},
        {U"ac", {{U'a', 100, 50}, {U'c', 109, 51}}, 1, 109 + 6}, // left of the pen: short of it
        {U"bbb", {{U'b', 102, 53}, {U'b', 110, 53}, {U'b', 118, 53}}, 1, 118 + 8},
        {U"ab\nc", {{U'a', 100, 50}, {U'b', 114, 53}, {U'c', 97, 81}}, 2, 114 + 8},
        {U"c\nab", {{U'c', 97, 51}, {U'a', 100, 80}, {U'b', 114, 83}}, 2, 114 + 8},
        {U"\tc", {{U'c', 113, 51}}, 1, 113 + 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        std::vector<Placed> placed;
        const detail::TextRun run =
            detail::PlaceText(c.text, Vec2{100, 50}, kStep, Find, Box, [&](const GlyphBox& r, const GlyphBox&, double x, double y) {
                for (const auto& [ch, glyph] : kFont) {
                    if (&glyph == &r) placed.push_back({ch, x, y});
                }
            });
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(run.lines, c.lines);
        EXPECT_DOUBLE_EQ(run.right, c.right);
        EXPECT_TRUE(run.any);
    }
}

TEST(TextWalk, MeasuresLinesAndTheFurthestPen) {
    struct Case {
        std::u32string text;
        int32 lines;
        double right;
        bool any;
    };
    const Case cases[] = {
        {U"", 0, detail::SmallestNormal, false},
        {U"\x01z", 0, detail::SmallestNormal, false},
        {U"\t", 0, 16, true}, // a tab takes room but begins no line
        {U"\n", 1, detail::SmallestNormal, false},
        {U"ab", 1, 20, true},
        {U"a\nab\n", 3, 20, true},
        {U"b\naa", 2, 24, true},
    };
    for (const Case& c : cases) {
        const detail::TextRun run = detail::MeasureText(c.text, kStep, Find, Box);
        EXPECT_EQ(run.lines, c.lines) << c.text.size();
        EXPECT_DOUBLE_EQ(run.right, c.right) << c.text.size();
        EXPECT_EQ(run.any, c.any) << c.text.size();
    }
}

TEST(TextWalk, BoundsCoverGlyphBoxesAndTabsFromTheAscent) {
    EXPECT_EQ(detail::TextBounds(std::u32string(U"\x01z\n"), kStep, 7, Find, Box), RectF(0, 0, 0, 0));
    // 'b' alone: its box.
    EXPECT_EQ(detail::TextBounds(std::u32string(U"b"), kStep, 7, Find, Box), RectF(2, 3, 5, 6));
    // A tab spans its advance and reaches its line's top (as a bottom) and the line's ascent (as a
    // top): on the second line below 'a' it adds its width and the line's top.
    EXPECT_EQ(detail::TextBounds(std::u32string(U"a\n\t"), kStep, 7, Find, Box), RectF(0, 0, 16, 30));
    EXPECT_EQ(detail::TextBounds(std::u32string(U"\tb"), kStep, 7, Find, Box), RectF(0, 3, 23, 6));
}

} // namespace text_walk_test
} // namespace hvn
