/*
 * Checks the geometry of Triangle and Quad: construction, measures, moving, rotating and
 * stretching. Coordinates follow the screen, with y growing downward, so a positive angle turns
 * clockwise and corners listed clockwise are the winding that grows under a positive stretch.
 * Results that must come out exactly are compared with EXPECT_EQ, while those that pass through
 * rounded trigonometry or roots go through ExpectNear.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "framework/math/quad.hpp"
#include "framework/math/triangle.hpp"

namespace hvn {
namespace triangle_quad_test {

constexpr double Pi = std::numbers::pi;
constexpr double Sqrt3 = 1.7320508075688772;

// Compares each axis on its own, so the tolerance bounds a square around the expected point, not a
// distance. A failure is reported at these lines, not at the caller's.
void ExpectNear(const Vec2& actual, const Vec2& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(TriangleGeometry, EquilateralConstructors) {
    const Triangle t(6);
    // Exact equality ties the constructor to these constants and operations. For side 6 the top
    // corner lies at about y = -3.4641 and the base at about y = 1.7321, which puts the centroid
    // at the origin.
    EXPECT_EQ(t.p0, Vec2(0, -6 * 0.5773502691896257));
    EXPECT_EQ(t.p1, Vec2(3, 6 / 3.4641016151377544));
    EXPECT_EQ(t.p2, Vec2(-3, 6 / 3.4641016151377544));
    ExpectNear(t.p0, {0, -2 * Sqrt3});
    ExpectNear(t.p1, {3, Sqrt3});
    ExpectNear(t.centroid(), {0, 0});
    EXPECT_NEAR(t.perimeter(), 18, 1e-12);

    const Triangle turned(6, 0);
    for (uint32 i = 0; i < 3; ++i) ExpectNear(turned.p(i), t.p(i));
    // A quarter turn clockwise puts p0 on the right.
    ExpectNear(Triangle(6, Pi / 2).p0, {2 * Sqrt3, 0});

    EXPECT_EQ(Triangle(10, 20, 6), t.movedBy(10, 20));
    EXPECT_EQ(Triangle(Vec2(1, 2), 6, 0.5), Triangle(6, 0.5).movedBy(1, 2));
}

TEST(TriangleGeometry, MeasuresAndSides) {
    const Triangle t(0, 0, 4, 0, 0, 3);
    EXPECT_EQ(t.area(), 6);
    EXPECT_EQ(t.perimeter(), 12);
    EXPECT_EQ(Triangle(0, 0, 0, 3, 4, 0).area(), 6); // either winding
    EXPECT_EQ(t.side(0), Line(0, 0, 4, 0));
    EXPECT_EQ(t.side(1), Line(4, 0, 0, 3));
    EXPECT_EQ(t.side(2), Line(0, 3, 0, 0));
    try {
        (void)t.side(3);
        // Without this line a call that returned normally would let the test pass.
        ADD_FAILURE() << "side(3) did not throw";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "Triangle::side() index out of range");
    }
}

TEST(TriangleGeometry, MovingAndRotating) {
    Triangle t(0, 0, 3, 0, 0, 3);
    EXPECT_EQ(t.centroid(), Vec2(1, 1));
    // The centroid moves from (1, 1) to (4, 5), so every corner shifts by (3, 4).
    EXPECT_EQ(t.setCentroid(4, 5), Triangle(3, 4, 6, 4, 3, 7));
    // p(i) returns a reference into the triangle: assigning through it must change the member p1.
    t.p(1) = {9, 9};
    EXPECT_EQ(t.p1, Vec2(9, 9));
    EXPECT_EQ(t.set(Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)), Triangle(0, 0, 1, 0, 0, 1));

    const Triangle base(6);
    const Triangle full = base.rotated(2 * Pi);
    for (uint32 i = 0; i < 3; ++i) ExpectNear(full.p(i), base.p(i));
    const Triangle pivoted = base.rotatedAt(base.p0, 1.234);
    // Exact, though the angle is arbitrary: the pivot's offset from itself is zero, so no rounding
    // may creep in.
    EXPECT_EQ(pivoted.p0, base.p0);
    // Clockwise on screen: (1, 0) from the pivot turns to (0, 1).
    ExpectNear(Triangle(0, 0, 1, 0, 0, 1).rotatedAt(0, 0, Pi / 2).p1, {0, 1});
}

TEST(TriangleGeometry, StretchedMovesEveryEdgeAlongItsNormal) {
    const Triangle t(6);
    const Triangle grown = t.stretched(1);
    // The inscribed circle's radius grows from sqrt(3) by 1; the corners stay on their medians.
    ExpectNear(grown.p0, {0, -2 * (Sqrt3 + 1)});
    // With inscribed radius r the corners are (0, -2r) and (±sqrt(3) * r, r). Here r is about
    // 2.732, which puts p1 at about (4.732, 2.732).
    ExpectNear(grown.p1, {Sqrt3 * (Sqrt3 + 1), Sqrt3 + 1});
    ExpectNear(grown.p2, {-Sqrt3 * (Sqrt3 + 1), Sqrt3 + 1});
    const Triangle same = t.stretched(0);
    for (uint32 i = 0; i < 3; ++i) ExpectNear(same.p(i), t.p(i));
    // The other winding shrinks.
    const Triangle ccw(t.p0, t.p2, t.p1);
    // The radius drops from about 1.732 to 0.732. The second corner of this triangle is t.p2,
    // hence the negative x.
    ExpectNear(ccw.stretched(1).p1, {-Sqrt3 * (Sqrt3 - 1), Sqrt3 - 1});
    // A degenerate triangle gives non-finite corners.
    const Triangle flat = Triangle(0, 0, 1, 0, 2, 0).stretched(1);
    // One infinite or NaN coordinate is enough to pass; both need not be.
    EXPECT_FALSE(std::isfinite(flat.p1.x) && std::isfinite(flat.p1.y));
}

// The corners start at the top left and run clockwise on screen; the stretch tests depend on that
// order.
const Quad Square(0, 0, 10, 0, 10, 10, 0, 10);

TEST(QuadGeometry, MeasuresAndCorners) {
    EXPECT_EQ(Square.area(), 100);
    EXPECT_EQ(Square.perimeter(), 40);
    EXPECT_EQ(Quad(0, 0, 4, 0, 4, 3, 0, 3).area(), 12);
    EXPECT_EQ(Square.p(2), Vec2(10, 10));
    Quad q = Square;
    q.p(3) = {-1, 11};
    EXPECT_EQ(q.p3, Vec2(-1, 11));
    EXPECT_EQ(Square.movedBy(1, 2), Quad(1, 2, 11, 2, 11, 12, 1, 12));
    // set and moveBy are chained, so the move must apply to the corners just set.
    EXPECT_EQ(q.set(Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)).moveBy(Vec2(1, 1)), Quad(1, 1, 2, 1, 2, 2, 1, 2));
}

TEST(QuadGeometry, StretchedAlongTheNormals) {
    // Each edge moves out by 1, so the side grows from 10 to 12, not to 11.
    EXPECT_EQ(Square.stretched(1), Quad(-1, -1, 11, -1, 11, 11, -1, 11));
    EXPECT_EQ(Square.stretched(-1), Quad(1, 1, 9, 1, 9, 9, 1, 9));
    // Counter-clockwise corners move inward for a positive size.
    EXPECT_EQ(Quad(0, 0, 0, 10, 10, 10, 10, 0).stretched(1), Quad(1, 1, 1, 9, 9, 9, 9, 1));
}

TEST(QuadGeometry, RotatedAt) {
    // A quarter turn about the origin maps (x, y) to (-y, x): p2 goes from (10, 10) to (-10, 10).
    const Quad turned = Square.rotatedAt(0, 0, Pi / 2);
    ExpectNear(turned.p1, {0, 10});
    ExpectNear(turned.p2, {-10, 10});
    // A half turn about the centre swaps opposite corners, so p0 lands where p2 was.
    const Quad about = Square.rotatedAt(Vec2(5, 5), Pi);
    ExpectNear(about.p0, {10, 10});
    ExpectNear(about.p3, {10, 0});
}

} // namespace triangle_quad_test
} // namespace hvn
