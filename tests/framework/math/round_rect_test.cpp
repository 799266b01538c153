/*
 * Checks rounded-rectangle arithmetic and the list of outline points made from it. The geometry
 * tests take the radius exactly as stored, while the outline tests show it limited to half the
 * shorter side first. Most outline tests pass a scale of 1 so that the expected point counts stay
 * fixed. The last one leaves the scale out, so it needs the fixture's renderer to supply it.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "framework/math/round_rect_outline.hpp"
#include "tests/framework/math/recording_engine.hpp"

namespace hvn {
namespace round_rect_test {

constexpr double Pi = std::numbers::pi;

TEST(RoundRectGeometry, ConstructionAndPlacement) {
    // Stretching by edge takes top, right, bottom, left: 1, 2, 3, 4 moves the 10 x 10 box to (-4,
    // -1) and makes it 10 + 4 + 2 = 16 wide and 10 + 1 + 3 = 14 high. The radius does not change.
    const struct {
        const char* name;
        RoundRect rr;
        RoundRect expected;
    } cases[] = {
        {"pos, w, h, r", RoundRect(Vec2(1, 2), 3, 4, 5), {1, 2, 3, 4, 5}},
        {"x, y, size, r", RoundRect(1, 2, Vec2(3, 4), 5), {1, 2, 3, 4, 5}},
        {"square", RoundRect(Vec2(1, 2), 3, 5), {1, 2, 3, 3, 5}},
        {"pos, size, r", RoundRect(Vec2(1, 2), Vec2(3, 4), 5), {1, 2, 3, 4, 5}},
        {"rect, r", RoundRect(RectF(1, 2, 3, 4), 5), {1, 2, 3, 4, 5}},
        {"set rect", RoundRect().set(RectF(1, 2, 3, 4), -1), {1, 2, 3, 4, -1}},
        {"setCenter", RoundRect(0, 0, 10, 4, 1).setCenter(0, 0), {-5, -2, 10, 4, 1}},
        {"setSize", RoundRect(1, 1, 1, 1, 1).setSize(Vec2(6, 7)), {1, 1, 6, 7, 1}},
        {"movedBy", RoundRect(1, 1, 2, 2, 1).movedBy(1, 2), {2, 3, 2, 2, 1}},
        {"stretched", RoundRect(0, 0, 10, 10, 2).stretched(1), {-1, -1, 12, 12, 2}},
        {"stretched by edge", RoundRect(0, 0, 10, 10, 2).stretched(1, 2, 3, 4), {-4, -1, 16, 14, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.rr, c.expected);
    }
    EXPECT_EQ(RoundRect(1, 2, 3, 4, 5).rect(), RectF(1, 2, 3, 4));
    EXPECT_EQ(RoundRect(0, 0, 10, 4, 1).center(), Vec2(5, 2));
}

TEST(RoundRectGeometry, AreaAndPerimeterUseTheStoredRadius) {
    // Half the height is only 20, yet 30 enters both formulas. Equality is exact, so reordering
    // the factors could break it by a rounding step.
    EXPECT_EQ(RoundRect(0, 0, 100, 40, 30).area(), 4000 - 30 * (4 - Pi) * 30);
    EXPECT_EQ(RoundRect(0, 0, 100, 40, 30).perimeter(), 280 - 30 * (8 - 2 * Pi));
    EXPECT_EQ(RoundRect(0, 0, 10, 10, 0).area(), 100);
}

TEST(RoundRectOutline, PointCountsAndDroppedJoins) {
    // Arcs that meet share one point: at 100 x 20 with radius 10 both short sides vanish, giving 4
    // * 8 - 2 = 30, and a circle loses four. Radius 0 still gives 3 points a corner.
    const struct {
        const char* name;
        RoundRect rr;
        double offset;
        std::size_t count;
    } cases[] = {
        {"8 points per corner", {0, 0, 100, 50, 10}, 0, 32},
        {"half the height equals the radius", {0, 0, 100, 20, 10}, 0, 30},
        {"a circle", {0, 0, 20, 20, 10}, 0, 28},
        {"radius limited to half the height", {0, 0, 100, 40, 30}, 0, 4 * 10 - 2},
        {"negative radius counts as 0", {0, 0, 10, 10, -5}, 0, 12},
        {"offset changes the quality", {0, 0, 100, 50, 10}, 3, 4 * 8},
        {"offset reaching half the height", {0, 0, 100, 30, 10}, 5, 4 * 9 - 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::RoundRectOutline(c.rr, c.offset, 1).size(), c.count);
    }
}

TEST(RoundRectOutline, WalksClockwiseFromTheTopRightArc) {
    const Array<Vec2> points = detail::RoundRectOutline({0, 0, 100, 50, 10}, 0, 1);
    ASSERT_EQ(points.size(), 32u);
    EXPECT_EQ(points[0], Vec2(90, 0));
    EXPECT_EQ(points[7], Vec2(100, 10));
    EXPECT_EQ(points[8], Vec2(100, 40));
    EXPECT_EQ(points[15], Vec2(90, 50));
    EXPECT_EQ(points[16], Vec2(10, 50));
    EXPECT_EQ(points[23], Vec2(0, 40));
    EXPECT_EQ(points[24], Vec2(0, 10));
    EXPECT_EQ(points[31], Vec2(10, 0));

    // The radius of 30 on a 100 x 40 rectangle is used as 20; offset 2 grows the arcs, not the
    // corner centres.
    const Array<Vec2> grown = detail::RoundRectOutline({0, 0, 100, 40, 30}, 2, 1);
    // The limited radius puts the corner centre at (80, 20); the arc radius is then 22, so its top
    // is at 20 - 22 = -2.
    EXPECT_EQ(grown[0], Vec2(80, -2));
}

using RoundRectScale = RecordingEngine;

TEST_F(RoundRectScale, OutlineFollowsTheRenderersScale) {
    const RoundRect rr(0, 0, 100, 100, 10);
    EXPECT_EQ(detail::RoundRectOutline(rr, 0).size(), 4u * 8u);
    // The same rectangle gives 8, then 26 points a corner, so the scale has to be read at each
    // call and not kept from an earlier one.
    renderer().setMaxScaling(10);
    EXPECT_EQ(detail::RoundRectOutline(rr, 0), detail::RoundRectOutline(rr, 0, 10));
    EXPECT_EQ(detail::RoundRectOutline(rr, 0).size(), 4u * 26u);
}

} // namespace round_rect_test
} // namespace hvn
