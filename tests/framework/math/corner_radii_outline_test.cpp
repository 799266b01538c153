#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "framework/math/corner_quality.hpp"
#include "framework/math/corner_radii_outline.hpp"

namespace hvn::detail {
namespace corner_radii_outline_test {

TEST(CornerQuality, PointsPerQuarterArc) {
    const struct {
        double v;
        int32 n;
    } cases[] = {
        {-1, 3}, {0, 3},    {1, 3},     {1.01, 5}, {6, 5},   {6.01, 8},
        {12, 8}, {12.5, 8}, {20, 10},   {289, 63}, {290, 64}, {1e9, 64},
        {std::numeric_limits<double>::infinity(), 64}, {std::numeric_limits<double>::quiet_NaN(), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(CornerQuality(c.v), c.n);
    }
}

void ExpectPoint(const Vec2& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, 1e-12);
    EXPECT_NEAR(actual.y, y, 1e-12);
}

TEST(CornerRadiiOutline, ZeroAndNegativeRadiiGiveTheCorners) {
    const Array<Vec2> expected = {{1, 2}, {11, 2}, {11, 7}, {1, 7}};
    EXPECT_EQ(CornerRadiiOutline(RectF(1, 2, 10, 5), 0, 0, 0, 0, 1), expected);
    EXPECT_EQ(CornerRadiiOutline(RectF(1, 2, 10, 5), -3, 0, -0.5, 0, 1), expected);
}

TEST(CornerRadiiOutline, ArcsRunClockwiseFromTheTopLeft) {
    // Radius 10 at scale 1: 8 points per arc; the straight edges keep every arc point apart.
    const Array<Vec2> pts = CornerRadiiOutline(RectF(0, 0, 100, 50), 10, 10, 10, 10, 1);
    ASSERT_EQ(pts.size(), 32u);
    ExpectPoint(pts[0], 0, 10);   // top-left arc starts on the left edge...
    ExpectPoint(pts[7], 10, 0);   // ...and ends on the top edge
    ExpectPoint(pts[8], 90, 0);   // top-right arc
    ExpectPoint(pts[15], 100, 10);
    ExpectPoint(pts[16], 100, 40); // bottom-right arc
    ExpectPoint(pts[23], 90, 50);
    ExpectPoint(pts[24], 10, 50); // bottom-left arc
    ExpectPoint(pts[31], 0, 40);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(pts[i].distanceFrom(Vec2(10, 10)), 10, 1e-12) << i;
    }
}

TEST(CornerRadiiOutline, ScaleSetsThePointCount) {
    EXPECT_EQ(CornerRadiiOutline(RectF(0, 0, 100, 100), 10, 10, 10, 10, 3).size(), 4u * 12u); // quality of 30
    EXPECT_EQ(CornerRadiiOutline(RectF(0, 0, 100, 100), 10, 0, 0, 0, 0.1).size(), 3u + 3u);  // quality of 1
}

TEST(CornerRadiiOutline, OversizedRadiiAreScaledTogether) {
    // 4 x 100 with radius 5: the top edge scales every radius by 4 / 10 to 2. The arcs then meet
    // on the top and bottom edges, so each junction point appears once: 4 * 5 - 2 points.
    const Array<Vec2> pts = CornerRadiiOutline(RectF(0, 0, 4, 100), 5, 5, 5, 5, 1);
    ASSERT_EQ(pts.size(), 18u);
    ExpectPoint(pts[0], 0, 2);
    ExpectPoint(pts[4], 2, 0);
    ExpectPoint(pts[5], 2.0 + 2.0 * std::sin(std::numbers::pi / 8), 2.0 - 2.0 * std::cos(std::numbers::pi / 8));
    ExpectPoint(pts[8], 4, 2);
    ExpectPoint(pts.back(), 0, 98);

    // Only the right edge overflows (h 10 < 20 + 20): every radius becomes a quarter.
    const Array<Vec2> right = CornerRadiiOutline(RectF(0, 0, 100, 10), 0, 20, 20, 0, 1);
    ASSERT_EQ(right.size(), 1u + 5u + 5u + 1u - 1u); // the two arcs meet at (100, 5)
    ExpectPoint(right[0], 0, 0);
    ExpectPoint(right[1], 95, 0);
    ExpectPoint(right[5], 100, 5);
    ExpectPoint(right[9], 95, 10);
    ExpectPoint(right[10], 0, 10);
}

TEST(CornerRadiiOutline, ClosingPointOnTheFirstIsDropped) {
    // A 10 x 10 square with radius 5 is a circle: every junction, including the last one back
    // to the start, is a duplicate.
    const Array<Vec2> pts = CornerRadiiOutline(RectF(0, 0, 10, 10), 5, 5, 5, 5, 1);
    ASSERT_EQ(pts.size(), 16u);
    ExpectPoint(pts.front(), 0, 5);
    ExpectPoint(pts.back(), 5 - 5 * std::cos(std::numbers::pi / 8), 5 + 5 * std::sin(std::numbers::pi / 8));
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(pts[i].distanceFrom(Vec2(5, 5)), 5, 1e-12) << i;
    }
}

TEST(CornerRadiiOutline, IntegerRectangleIsWidened) {
    EXPECT_EQ(CornerRadiiOutline(Rect(1, 2, 3, 4), 0, 0, 0, 0, 1), (Array<Vec2>{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
}

} // namespace corner_radii_outline_test
} // namespace hvn::detail
