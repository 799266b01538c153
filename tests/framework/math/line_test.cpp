/*
 * Checks the line style presets first and then the geometry of a line segment: its measures,
 * nearest point, stretching and crossing with another segment. Cases with many variants sit in
 * local tables walked by one loop, with SCOPED_TRACE naming the row that failed. Zero-length
 * segments recur throughout, since they have no direction to project on or stretch along.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>

#include "framework/math/line.hpp"

namespace hvn {
namespace line_test {

// Four doubles and no padding or extra members: a field added to Line breaks the build here.
static_assert(std::is_trivially_copyable_v<Line> && sizeof(Line) == 32);

// In each row exactly one of the five predicates is true, so the style kinds exclude one another.
// Default answers the same way as SquareCap.
TEST(LineStyleValues, PresetsAndPredicates) {
    const struct {
        const char* name;
        LineStyle style;
        LineStyle expected;
        bool squareCap, roundCap, noCap, squareDot, roundDot;
    } cases[] = {
        {"SquareCap", LineStyle::SquareCap, {}, true, false, false, false, false},
        {"RoundCap", LineStyle::RoundCap, {}, false, true, false, false, false},
        {"NoCap", LineStyle::NoCap, {}, false, false, true, false, false},
        {"SquareDot", LineStyle::SquareDot, {}, false, false, false, true, false},
        {"RoundDot", LineStyle::RoundDot, {}, false, false, false, false, true},
        {"Default", LineStyle::Default, {}, true, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.style.isSquareCap(), c.squareCap);
        EXPECT_EQ(c.style.isRoundCap(), c.roundCap);
        EXPECT_EQ(c.style.isNoCap(), c.noCap);
        EXPECT_EQ(c.style.isSquareDot(), c.squareDot);
        EXPECT_EQ(c.style.isRoundDot(), c.roundDot);
        EXPECT_EQ(c.style.dotOffset, 0);
        // Only RoundDot aligns its dots.
        EXPECT_EQ(c.style.hasAlignedDot, c.roundDot);
    }
}

TEST(LineStyleValues, DefaultConstructedAlignsDotsAndOffsetClearsIt) {
    const LineStyle style;
    EXPECT_EQ(style.dotOffset, 0);
    EXPECT_TRUE(style.hasCap && !style.isRound && !style.isDotted && style.hasAlignedDot);
    EXPECT_TRUE(style.isSquareCap());
    // The two differ only in hasAlignedDot, which is true after default construction and false in
    // the Default preset.
    EXPECT_FALSE(style == LineStyle(LineStyle::Default));

    // Setting an offset drops the dot alignment but keeps the kind of line, so the result still
    // reports round dots.
    const LineStyle shifted = LineStyle::RoundDot.offset(2.5);
    EXPECT_EQ(shifted.dotOffset, 2.5);
    EXPECT_FALSE(shifted.hasAlignedDot);
    EXPECT_TRUE(shifted.isRoundDot());
}

TEST(LineGeometry, BasicMeasures) {
    Line line(1, 2, 4, 6);
    EXPECT_EQ(line.vector(), Vec2(3, 4));
    EXPECT_EQ(line.length(), 5);
    EXPECT_EQ(line.lengthSq(), 25);
    EXPECT_EQ(line.center(), Vec2(2.5, 4));
    EXPECT_EQ(line.reversed(), Line(4, 6, 1, 2));
    EXPECT_EQ(line.movedBy(1, 1), Line(2, 3, 5, 7));
    EXPECT_EQ(line, Line(1, 2, 4, 6)); // movedBy leaves it alone
    // Unlike reversed and movedBy above, these calls change the line itself and can be chained:
    // (4, 6, 1, 2) shifted by (-4, -6) becomes (0, 0, -3, -4).
    EXPECT_EQ(line.reverse().moveBy(Vec2(-4, -6)), Line(0, 0, -3, -4));
    EXPECT_EQ(line.set(Vec2(1, 1), 2, 2), Line(1, 1, 2, 2));
    EXPECT_EQ(Line(0, 0, Vec2(5, 6)), Line(Vec2(0, 0), Vec2(5, 6)));
    // The begin lies to the right of the end, so the smaller x must be picked for the corner;
    // otherwise the width would be negative.
    EXPECT_EQ(Line(5, 1, 2, 4).boundingRect(), RectF(2, 1, 3, 3));
}

// The projection is clamped to the segment, so points beyond either end give that end. A
// zero-length line returns its begin, where dividing by its squared length would give NaN.
TEST(LineGeometry, ClosestPoint) {
    const Line line(0, 0, 10, 0);
    EXPECT_EQ(line.closest({-5, 3}), Vec2(0, 0));
    EXPECT_EQ(line.closest({15, 3}), Vec2(10, 0));
    EXPECT_EQ(line.closest({4, 3}), Vec2(4, 0));
    EXPECT_EQ(Line(3, 3, 3, 3).closest({9, 9}), Vec2(3, 3));
}

// The first amount moves the begin outward and the second the end, and one amount serves both.
// Negative amounts shorten the line, and a zero-length line stays as it is.
TEST(LineGeometry, Stretched) {
    EXPECT_EQ(Line(0, 0, 4, 0).stretched(1), Line(-1, 0, 5, 0));
    EXPECT_EQ(Line(0, 0, 0, 10).stretched(1, 2), Line(0, -1, 0, 12));
    EXPECT_EQ(Line(0, 0, 4, 0).stretched(-1), Line(1, 0, 3, 0));
    EXPECT_EQ(Line(3, 3, 3, 3).stretched(1.0, 2.0), Line(3, 3, 3, 3));
    EXPECT_EQ(Line(3, 3, 3, 3).stretched(5), Line(3, 3, 3, 3));
}

TEST(LineGeometry, IntersectsAt) {
    // The three outcomes share one Optional: a point for a crossing, a point of NaNs for collinear
    // segments, and no value for a miss. Callers have to check for NaN before using the
    // coordinates.
    enum Result { At, Collinear, None };
    const struct {
        const char* name;
        Line a;
        Line b;
        Result result;
        Vec2 at;
    } cases[] = {
        {"crossing", {0, 0, 4, 4}, {0, 4, 4, 0}, At, {2, 2}},
        {"meeting at an end point", {0, 0, 2, 0}, {2, 0, 2, 5}, At, {2, 0}},
        {"lines cross beyond the segments", {0, 0, 1, 1}, {0, 3, 3, 0}, None, {}},
        {"collinear overlap", {0, 0, 2, 0}, {1, 0, 3, 0}, Collinear, {}},
        {"collinear apart", {0, 0, 1, 0}, {2, 0, 3, 0}, None, {}},
        {"parallel", {0, 0, 1, 0}, {0, 1, 1, 1}, None, {}},
        {"collinear, neither begin projects into the other", {0, 0, 2, 0}, {3, 0, 1, 0}, None, {}},
        {"zero-length line against any segment", {1, 1, 1, 1}, {5, 5, 6, 9}, Collinear, {}},
        {"zero-length other on the infinite line", {0, 0, 1, 0}, {5, 0, 5, 0}, Collinear, {}},
        {"zero-length other off the line", {0, 0, 1, 0}, {5, 1, 5, 1}, None, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Optional<Vec2> at = c.a.intersectsAt(c.b);
        switch (c.result) {
        case At:
            // ASSERT leaves the test at once, which keeps the next line from dereferencing an
            // empty Optional.
            ASSERT_TRUE(at.has_value());
            EXPECT_EQ(*at, c.at);
            break;
        case Collinear:
            ASSERT_TRUE(at.has_value());
            // NaN never equals itself, so comparing with an expected Vec2 would always fail.
            EXPECT_TRUE(std::isnan(at->x) && std::isnan(at->y));
            break;
        case None: EXPECT_FALSE(at.has_value()); break;
        }
    }
}

} // namespace line_test
} // namespace hvn
