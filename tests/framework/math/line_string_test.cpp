/*
 * Treats the line string in turn as an array of points, as a chain of segments and as the control
 * points of a Catmull-Rom spline. Most expectations compare whole point lists exactly, so order
 * and count matter as much as the coordinates. The spline tests fix the number of samples first
 * and then their values.
 */
#include <gtest/gtest.h>

#include "framework/math/line_string.hpp"

namespace hvn {
namespace line_string_test {

TEST(LineStringSequence, ArrayOperations) {
    LineString ls;
    EXPECT_TRUE(ls.isEmpty());
    EXPECT_FALSE(static_cast<bool>(ls));
    ls << Vec2(1, 1) << Vec2(2, 2);
    ls.push_front({0, 0});
    EXPECT_EQ(ls, LineString({{0, 0}, {1, 1}, {2, 2}}));
    ls.pop_front();
    EXPECT_EQ(ls.front(), Vec2(1, 1));
    EXPECT_TRUE(static_cast<bool>(ls));
    ls.fill({5, 5});
    EXPECT_EQ(ls, LineString(2, Vec2(5, 5)));
    EXPECT_EQ(LineString(3), LineString(3, Vec2(0, 0)));

    // The old point (7, 7) must disappear: assign replaces the contents and does not append.
    LineString other{{7, 7}};
    EXPECT_EQ(other.assign(ls), ls);
}

// A chain of n points has n - 1 segments, but an empty one must give 0 and not wrap around as an
// unsigned value.
TEST(LineStringGeometry, SegmentsAndBounds) {
    EXPECT_EQ(LineString().num_lines(), 0u);
    EXPECT_EQ((LineString{{1, 1}}).num_lines(), 0u);
    const LineString ls{{1, 5}, {-2, 3}, {4, -1}};
    EXPECT_EQ(ls.num_lines(), 2u);
    EXPECT_EQ(ls.line(1), Line(-2, 3, 4, -1));
    EXPECT_EQ(ls.calculateBoundingRect(), RectF(-2, -1, 6, 6));
    EXPECT_EQ(LineString().calculateBoundingRect(), RectF(0, 0, 0, 0));
    EXPECT_EQ((LineString{{3, 4}}).calculateBoundingRect(), RectF(3, 4, 0, 0));
}

TEST(LineStringGeometry, MovedByCopiesAndMoveByChanges) {
    LineString ls{{0, 0}, {1, 1}};
    const LineString moved = ls.movedBy(1, 2);
    EXPECT_EQ(ls, LineString({{0, 0}, {1, 1}}));
    EXPECT_EQ(moved, LineString({{1, 2}, {2, 3}}));
    ls.moveBy(Vec2(1, 2));
    EXPECT_EQ(ls, moved);
}

TEST(LineStringSpline, CatmullRomSampleCounts) {
    const LineString three{{0, 0}, {10, 5}, {20, 0}};
    const LineString open = three.catmullRom(24);
    // Two segments of 24 steps plus the final point make 49. Closing adds a third segment, so 3 *
    // 24 + 1 = 73.
    ASSERT_EQ(open.size(), 49u);
    EXPECT_EQ(open.front(), three.front());
    EXPECT_EQ(open.back(), three.back());
    const LineString closed = three.catmullRomClosed(24);
    ASSERT_EQ(closed.size(), 73u);
    EXPECT_EQ(closed.front(), three.front());
    EXPECT_EQ(closed.back(), three.front());
    // Every interpolation step passes through the original points.
    EXPECT_EQ(open[24], three[1]);
    EXPECT_EQ(closed[48], three[2]);

    const LineString one{{3, 4}};
    EXPECT_EQ(one.catmullRom(), one);
    // A single point stays single even when closed, with no repeated start.
    EXPECT_EQ(one.catmullRomClosed(), one);
    EXPECT_TRUE(LineString().catmullRom().isEmpty());
}

TEST(LineStringSpline, CatmullRomValues) {
    // Evenly spaced points on a line: the doubled end points slow the curve near the ends.
    const LineString ls{{0, 0}, {1, 0}, {2, 0}};
    // With the first point doubled, the midpoint of the first segment is (9 * 0 + 9 * 1 - 0 - 2) /
    // 16 = 0.4375 instead of 0.5.
    EXPECT_EQ(ls.catmullRom(2), LineString({{0, 0}, {0.4375, 0}, {1, 0}, {1.5625, 0}, {2, 0}}));
    // An interpolation below 1 gives the points themselves.
    EXPECT_EQ(ls.catmullRom(0), ls);
    EXPECT_EQ(ls.catmullRom(-3), ls);
    EXPECT_EQ(ls.catmullRomClosed(0), LineString({{0, 0}, {1, 0}, {2, 0}, {0, 0}}));
}

} // namespace line_string_test
} // namespace hvn
