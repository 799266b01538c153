/*
 * Checks circle and ellipse values through construction, in-place setters, copying transforms,
 * edge points and measures. The inputs are small numbers whose results can be compared with
 * EXPECT_EQ instead of a tolerance. A circle turns into an ellipse once its two axes change
 * separately, so both types are tested together.
 */
#include <gtest/gtest.h>

#include <numbers>
#include <type_traits>

#include "framework/math/ellipse.hpp"

namespace hvn {
namespace circle_test {

constexpr double Pi = std::numbers::pi;

// Three doubles for a circle and four for an ellipse, with no padding or hidden members, so either
// can be copied as raw bytes.
static_assert(std::is_trivially_copyable_v<Circle> && sizeof(Circle) == 24);
static_assert(std::is_trivially_copyable_v<Ellipse> && sizeof(Ellipse) == 32);

TEST(CircleGeometry, ConstructionAndSetters) {
    EXPECT_EQ(Circle(5), Circle(0, 0, 5));
    EXPECT_EQ(Circle(Vec2(1, 2), 3), Circle(1, 2, 3));
    Circle c;
    EXPECT_EQ(c.set(Vec2(1, 2), 3).setR(4), Circle(1, 2, 4));
    // Radius 4 is still there, so the chained setR above changed c itself and not a temporary
    // copy.
    EXPECT_EQ(c.setCenter(5, 6), Circle(5, 6, 4));
    EXPECT_EQ(c.setPos(Vec2(7, 8)).center(), Vec2(7, 8));
    EXPECT_EQ(c.moveBy(1, -1), Circle(8, 7, 4));
    EXPECT_EQ(c.movedBy(Vec2(2, 2)), Circle(10, 9, 4));
    EXPECT_EQ(c, Circle(8, 7, 4));
}

TEST(CircleGeometry, PointsAreaAndDerivedShapes) {
    const Circle c(1, 2, 3);
    // y grows downwards: the top is at 2 - 3 = -1.
    EXPECT_EQ(c.top(), Vec2(1, -1));
    EXPECT_EQ(c.right(), Vec2(4, 2));
    EXPECT_EQ(c.bottom(), Vec2(1, 5));
    EXPECT_EQ(c.left(), Vec2(-2, 2));
    EXPECT_EQ(c.lineDiameter(), Line(-2, 2, 4, 2));
    EXPECT_EQ(c.area(), 3 * 3 * Pi);
    EXPECT_EQ(c.perimeter(), 3 * 2 * Pi);
    EXPECT_EQ(c.stretched(1), Circle(1, 2, 4));
    // Two amounts give each axis its own length, so the result is an Ellipse.
    EXPECT_EQ(c.stretched(1, 2), Ellipse(1, 2, 4, 5));
    EXPECT_EQ(c.scaled(2), Circle(1, 2, 6));
    EXPECT_EQ(c.scaled(2, 0.5), Ellipse(1, 2, 6, 1.5));
    // Negative radii pass through.
    EXPECT_EQ(Circle(0, 0, -2).stretched(1), Circle(0, 0, -1));
}

TEST(EllipseGeometry, EveryConstructionForm) {
    const Vec2 center(1, 2);
    // A rectangle gives its inscribed ellipse: for (10, 20, 30, 40) the centre is 10 + 30 / 2 =
    // 25, 20 + 40 / 2 = 40 and the semi-axes are 15 and 20.
    const struct {
        const char* name;
        Ellipse e;
        Ellipse expected;
    } cases[] = {
        {"r", Ellipse(3), {0, 0, 3, 3}},
        {"a, b", Ellipse(3, 4), {0, 0, 3, 4}},
        {"x, y, r", Ellipse(1, 2, 3), {1, 2, 3, 3}},
        {"center", Ellipse(center), {1, 2, 0, 0}},
        {"center, r", Ellipse(center, 3), {1, 2, 3, 3}},
        {"center, a, b", Ellipse(center, 3, 4), {1, 2, 3, 4}},
        {"x, y, axis", Ellipse(1, 2, Vec2(3, 4)), {1, 2, 3, 4}},
        {"center, axis", Ellipse(center, Vec2(3, 4)), {1, 2, 3, 4}},
        {"circle", Ellipse(Circle(1, 2, 3)), {1, 2, 3, 3}},
        {"rectangle", Ellipse(RectF(10, 20, 30, 40)), {25, 40, 15, 20}},
        {"set rectangle", Ellipse().set(RectF(0, 0, 2, 4)), {1, 2, 1, 2}},
        {"set circle", Ellipse().set(Circle(5)), {0, 0, 5, 5}},
        {"set center, axis", Ellipse().set(center, Vec2(5, 6)), {1, 2, 5, 6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.e, c.expected);
    }
}

TEST(EllipseGeometry, MeasuresAndTransforms) {
    const Ellipse e(1, 2, 4, 3);
    EXPECT_EQ(e.top(), Vec2(1, -1));
    EXPECT_EQ(e.bottom(), Vec2(1, 5));
    EXPECT_EQ(e.left(), Vec2(-3, 2));
    EXPECT_EQ(e.right(), Vec2(5, 2));
    EXPECT_EQ(e.area(), 3 * 4 * Pi);
    // Corner 1 - 4, 2 - 3, then full widths 2 * 4 and 2 * 3.
    EXPECT_EQ(e.boundingRect(), RectF(-3, -1, 8, 6));
    EXPECT_EQ(e.stretched(1), Ellipse(1, 2, 5, 4));
    EXPECT_EQ(e.stretched(1, -1), Ellipse(1, 2, 5, 2));
    EXPECT_EQ(e.scaled(0.5), Ellipse(1, 2, 2, 1.5));
    EXPECT_EQ(e.scaled(2, 3), Ellipse(1, 2, 8, 9));
    EXPECT_EQ(e.movedBy(1, 1), Ellipse(2, 3, 4, 3));
    EXPECT_EQ(Ellipse(e).setCenter(Vec2(0, 0)), Ellipse(0, 0, 4, 3));
}

} // namespace circle_test
} // namespace hvn
