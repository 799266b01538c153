/*
 * Places pairs of shapes just inside, just outside and exactly on each other's boundaries, and
 * checks whether they count as meeting. The free Intersect function and the intersects and
 * contains members are both called, with integer and floating-point shapes mixed. The expected
 * answers differ by pair: a point on a rectangle's right edge is outside, while circles that
 * merely touch do meet. Each test builds its own shapes, so the tests share no state and can run
 * in any order.
 */
#include <gtest/gtest.h>

#include "framework/math/intersect.hpp"

namespace hvn {
namespace intersect_test {

// Rectangles are half-open for points: the left and top edges belong to them, the right and bottom
// edges do not. Two rectangles side by side therefore never both claim a point on their common
// edge.
TEST(IntersectEdgeRules, PointsAgainstRectangles) {
    const RectF r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Vec2(0, 0)));
    EXPECT_FALSE(r.contains(Vec2(10, 5)));
    EXPECT_FALSE(r.contains(Vec2(5, 10)));
    EXPECT_TRUE(r.intersects(Vec2(9.999, 9.999)));
    EXPECT_TRUE(Intersect(Point(0, 9), Rect(0, 0, 10, 10)));
    EXPECT_FALSE(Intersect(Point(10, 0), Rect(0, 0, 10, 10)));
    EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Point(9, 9)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersects(Point(-1, 0)));
}

// Sharing only the edge x = 10 is no overlap, while starting at 9 or 9.5 is. In the far-off case
// 2147483600 + 100 exceeds the largest 32-bit int, 2147483647, so the right edge needs a wider
// type.
TEST(IntersectEdgeRules, RectanglesOverlapByMoreThanAnEdge) {
    EXPECT_FALSE(Intersect(Rect(0, 0, 10, 10), Rect(10, 0, 5, 5)));
    EXPECT_FALSE(Intersect(Rect(0, 0, 10, 10), Rect(0, 10, 5, 5)));
    EXPECT_TRUE(Intersect(Rect(0, 0, 10, 10), Rect(9, 9, 5, 5)));
    EXPECT_TRUE(Intersect(RectF(0, 0, 10, 10), Rect(9, 9, 5, 5)));
    EXPECT_FALSE(Intersect(RectF(0, 0, 10, 10), RectF(10, 0, 5, 5)));
    EXPECT_TRUE(Intersect(RectF(0, 0, 10, 10), RectF(9.5, 0, 5, 5)));
    // Far-off rectangles do not wrap around into an overlap.
    EXPECT_FALSE(Intersect(Rect(2147483600, 0, 100, 10), Rect(-2147483600, 0, 10, 10)));
}

// The boundary counts here: centres 5 apart with radii 3 and 2 meet, 5.001 apart they do not. For
// the ellipse, (2.01 / 2)^2 is about 1.01, just over the limit of 1. An ellipse with a zero axis
// contains nothing, not even its own centre.
TEST(IntersectEdgeRules, ClosedCirclesAndEllipses) {
    EXPECT_TRUE(Intersect(Circle(0, 0, 3), Circle(5, 0, 2)));
    EXPECT_FALSE(Intersect(Circle(0, 0, 3), Circle(5.001, 0, 2)));
    EXPECT_TRUE(Intersect(Vec2(3, 0), Circle(0, 0, 3)));
    EXPECT_TRUE(Intersect(Point(0, 4), Ellipse(0, 0, 2, 4)));
    EXPECT_TRUE(Intersect(Vec2(2, 0), Ellipse(0, 0, 2, 4)));
    EXPECT_FALSE(Intersect(Vec2(2.01, 0), Ellipse(0, 0, 2, 4)));
    EXPECT_FALSE(Intersect(Vec2(0, 0), Ellipse(0, 0, 0, 4)));
    EXPECT_FALSE(Ellipse(0, 0, 2, 0).intersects(Point(0, 0)));
}

// A Vec2 meets another Vec2 or a segment when the distance is strictly below 1, so 0.99 hits and
// 1.0 misses. Two integer Points must be equal. Near the end (10, 0), the point (10.5, 0.5) is
// about 0.71 away and still hits.
TEST(IntersectEdgeRules, Vec2TouchesWithinOneUnit) {
    EXPECT_TRUE(Intersect(Vec2(0, 0), Vec2(0.9, 0)));
    EXPECT_FALSE(Intersect(Vec2(0, 0), Vec2(1, 0)));
    EXPECT_TRUE(Intersect(Point(3, 4), Point(3, 4)));
    EXPECT_FALSE(Intersect(Point(3, 4), Point(3, 5)));
    EXPECT_FALSE(Intersect(Point(3, 4), Vec2(3, 5)));
    const Line segment(0, 0, 10, 0);
    EXPECT_TRUE(Intersect(Vec2(5, 0.99), segment));
    EXPECT_FALSE(Intersect(Vec2(5, 1.0), segment));
    EXPECT_TRUE(segment.intersects(Vec2(10.5, 0.5)));   // measured to the clamped end point
    EXPECT_FALSE(segment.intersects(Vec2(11, 0)));
    EXPECT_TRUE(Line(2, 2, 2, 2).intersects(Vec2(2.5, 2)));  // a zero-length segment is its begin
}

// Both triangles have the same corners in opposite order. Points clearly inside or outside must
// give the same answer for either order; only points on an edge may differ.
TEST(IntersectTriangles, PointOnEdgeDependsOnWinding) {
    const Triangle clockwise(0, 0, 10, 0, 0, 10);
    const Triangle counter(0, 0, 0, 10, 10, 0);
    EXPECT_TRUE(Intersect(Vec2(2, 2), clockwise));
    EXPECT_TRUE(Intersect(Vec2(2, 2), counter));
    EXPECT_FALSE(Intersect(Vec2(12, 2), clockwise));
    // On an edge, only one winding counts the point inside.
    EXPECT_NE(Intersect(Vec2(5, 0), clockwise), Intersect(Vec2(5, 0), counter));
    EXPECT_TRUE(Intersect(Point(1, 1), clockwise));
}

// A circle at (20, 20) with radius 1 comes near no edge, so it is found only if its centre is
// tested against the inside, and that must work for both corner orders.
TEST(IntersectTriangles, CircleDeepInsideEitherWinding) {
    const Triangle a(0, 0, 100, 0, 0, 100);
    const Triangle b(0, 0, 0, 100, 100, 0);
    EXPECT_TRUE(Intersect(Circle(20, 20, 1), a));
    EXPECT_TRUE(Intersect(Circle(20, 20, 1), b));
    EXPECT_TRUE(Intersect(a, Circle(20, 20, 1)));
    EXPECT_TRUE(Intersect(Circle(50, -2, 3), a));    // an edge within r of the centre
    // The centre is sqrt(9 + 16) = 5 from the corner (0, 0), exactly the radius, and touching
    // counts.
    EXPECT_TRUE(Intersect(Circle(-3, -4, 5), a));    // a corner on the circle
    EXPECT_FALSE(Intersect(Circle(50, -5, 3), a));
    EXPECT_FALSE(Intersect(Circle(80, 80, 5), b));
}

TEST(IntersectTriangles, SeparatingAxes) {
    const Triangle t(0, 0, 10, 0, 0, 10);
    EXPECT_TRUE(Intersect(t, Triangle(2, 2, 12, 2, 2, 12)));
    // The bounding boxes overlap from 6 to 10 on both axes, so only the slanted edge separates the
    // two: the first triangle ends at x + y = 10 and the second begins at 12.
    EXPECT_FALSE(Intersect(t, Triangle(6, 6, 16, 6, 6, 16)));
    EXPECT_TRUE(Intersect(t, Triangle(1, 1, 2, 1, 1, 2)));  // wholly inside
    EXPECT_TRUE(Intersect(t, Triangle(10, 0, 20, 0, 10, 10)));  // shared corner, bounds included
    // Two equal corners leave a triangle without area. It meets none of the three shapes below,
    // although the segment from (0, 0) to (5, 5) lies within each of them.
    const Triangle degenerate(0, 0, 0, 0, 5, 5);
    EXPECT_FALSE(Intersect(degenerate, t));
    EXPECT_FALSE(Intersect(RectF(0, 0, 10, 10), degenerate));
    EXPECT_FALSE(Intersect(degenerate, Quad(0, 0, 10, 0, 10, 10, 0, 10)));
}

TEST(IntersectSegments, CrossingParallelAndCollinear) {
    EXPECT_TRUE(Intersect(Line(0, 0, 10, 10), Line(0, 10, 10, 0)));
    EXPECT_TRUE(Intersect(Line(0, 0, 10, 0), Line(10, 0, 10, 5)));  // shared end point
    EXPECT_FALSE(Intersect(Line(0, 0, 10, 0), Line(0, 1, 10, 1)));
    // The infinite lines cross at (5, 5), but the first segment stops at (4, 4).
    EXPECT_FALSE(Intersect(Line(0, 0, 4, 4), Line(0, 10, 10, 0)));
    EXPECT_TRUE(Intersect(Line(0, 0, 10, 0), Line(5, 0, 15, 0)));
    // Only the two begins are projected for collinear segments.
    EXPECT_FALSE(Intersect(Line(0, 0, 10, 0), Line(15, 0, 5, 0)));
}

TEST(IntersectSegments, AgainstAreas) {
    const RectF r(0, 0, 10, 10);
    // No edge is crossed here, so the hit has to come from an end point lying inside the
    // rectangle.
    EXPECT_TRUE(Intersect(Line(2, 2, 3, 3), r));          // wholly inside
    EXPECT_TRUE(Intersect(Line(-5, 5, 15, 5), r));         // crosses through
    EXPECT_TRUE(r.intersects(Line(-5, 5, 15, 5)));
    EXPECT_FALSE(Intersect(Line(-5, -1, 15, -1), r));
    EXPECT_TRUE(Intersect(Line(-5, 5, 15, 5), Rect(0, 0, 10, 10)));
    EXPECT_TRUE(Intersect(Line(-10, 3, 10, 3), Circle(0, 0, 3)));
    EXPECT_FALSE(Intersect(Line(-10, 3.01, 10, 3.01), Circle(0, 0, 3)));
    EXPECT_TRUE(Intersect(Line(5, 0, 10, 0), Circle(0, 0, 5)));  // touches at begin
    // The segment ends exactly on the triangle's corner (10, 10), and that contact is enough.
    EXPECT_TRUE(Intersect(Line(0, 0, 10, 10), Triangle(0, 10, 10, 10, 10, 20)));
    EXPECT_FALSE(Intersect(Line(20, 0, 30, 0), Triangle(0, 10, 10, 10, 10, 20)));
    EXPECT_TRUE(Intersect(Line(-5, 5, 15, 5), Quad(0, 0, 10, 0, 10, 10, 0, 10)));
    EXPECT_TRUE(Quad(0, 0, 10, 0, 10, 10, 0, 10).intersects(Line(4, 4, 5, 5)));
}

TEST(IntersectSegments, AgainstEllipse) {
    const Ellipse e(0, 0, 10, 5);
    EXPECT_TRUE(Intersect(Line(-1, 0, 1, 0), e));         // both ends inside
    EXPECT_TRUE(Intersect(Line(-20, 0, 20, 0), e));       // passes through
    EXPECT_TRUE(Intersect(Line(0, -10, 0, 0), e));        // ends inside
    // The line y = 5 touches the ellipse only at its top or bottom extreme, where the vertical
    // half-axis is 5, and this single contact counts.
    EXPECT_TRUE(Intersect(Line(-20, 5, 20, 5), e));       // tangent
    EXPECT_FALSE(Intersect(Line(-20, 0, -10.5, 0), e));   // ends short
    EXPECT_FALSE(Intersect(Line(-20, 6, 20, 6), e));
    // A zero-length segment does not meet the ellipse even though (1, 1) lies inside it: 1 / 100 +
    // 1 / 25 = 0.05, well below 1.
    EXPECT_FALSE(Intersect(Line(1, 1, 1, 1), e));         // zero length
    EXPECT_TRUE(e.intersects(Line(-20, 0, 20, 0)));
}

TEST(IntersectAreas, RectangleAgainstCircle) {
    const RectF r(0, 0, 10, 10);
    EXPECT_TRUE(Intersect(r, Circle(5, 5, 1)));
    EXPECT_TRUE(Intersect(r, Circle(13, 5, 3)));           // touches an edge
    // From (13, 14) to the nearest corner (10, 10) is a 3-4-5 triangle, so radius 5 just reaches
    // it and 4.99 does not.
    EXPECT_TRUE(Intersect(r, Circle(13, 14, 5)));          // touches a corner
    EXPECT_FALSE(Intersect(r, Circle(13, 14, 4.99)));
    EXPECT_FALSE(Intersect(Circle(20, 5, 3), Rect(0, 0, 10, 10)));
    EXPECT_TRUE(Circle(13, 5, 3).intersects(r));
}

TEST(IntersectAreas, QuadSplits) {
    // A concave quad: the point split and the area split cover different regions.
    const Quad arrow(0, 0, 10, 5, 0, 10, 3, 5);
    EXPECT_TRUE(Intersect(Vec2(6, 5), arrow));
    // The fourth corner (3, 5) cuts a notch into the left side, and (1, 5) lies in that notch,
    // outside the quad.
    EXPECT_FALSE(Intersect(Vec2(1, 5), arrow));
    EXPECT_TRUE(Intersect(Circle(6, 5, 0.5), arrow));
    const Quad square(0, 0, 10, 0, 10, 10, 0, 10);
    EXPECT_TRUE(Intersect(square, Quad(5, 5, 15, 5, 15, 15, 5, 15)));
    EXPECT_FALSE(Intersect(square, Quad(11, 0, 20, 0, 20, 10, 11, 10)));
    EXPECT_TRUE(Intersect(Rect(8, 8, 5, 5), square));
    EXPECT_TRUE(Intersect(square, Rect(8, 8, 5, 5)));
    EXPECT_TRUE(Intersect(Triangle(9, 9, 20, 9, 9, 20), square));
    EXPECT_FALSE(Intersect(Triangle(11, 11, 20, 11, 11, 20), square));
}

// The first corner circle has its centre at (5, 5) and radius 5. The point (0.5, 0.5) is about
// 6.36 away and misses; (1.5, 1.5) is about 4.95 away and hits. The line cases repeat this: x + y
// = 1 passes 6.36 from the centre, x + y = 3 passes 4.95 from it.
TEST(IntersectRoundRect, CornersAreRounded) {
    const RoundRect rr(0, 0, 20, 20, 5);
    EXPECT_TRUE(Intersect(Vec2(10, 10), rr));
    EXPECT_TRUE(Intersect(Vec2(10, 0), rr));        // inner rectangle 2
    EXPECT_FALSE(Intersect(Vec2(0.5, 0.5), rr));    // cut off by the corner
    EXPECT_TRUE(Intersect(Vec2(1.5, 1.5), rr));     // inside corner circle 1
    EXPECT_FALSE(Intersect(Vec2(20, 10), rr));      // right edge of the rect is outside
    EXPECT_FALSE(Intersect(Circle(-1, -1, 1.5), rr));
    EXPECT_TRUE(Intersect(Circle(-1, 10, 1.5), rr));
    EXPECT_FALSE(Intersect(RectF(-5, -5, 5.5, 5.5), rr));
    EXPECT_TRUE(Intersect(RectF(-5, -5, 7, 7), rr));
    EXPECT_FALSE(Intersect(Line(-1, 2, 2, -1), rr));
    EXPECT_TRUE(Intersect(Line(-1, 4, 4, -1), rr));
    EXPECT_FALSE(Intersect(Triangle(-5, 0, 0, -5, -5, -5), rr));
    EXPECT_FALSE(Intersect(Quad(-5, 0.5, 0.5, -5, -5, -5, -6, -6), rr));
    EXPECT_TRUE(rr.intersects(Quad(5, 5, 6, 5, 6, 6, 5, 6)));
    // Two rounded squares meeting corner to corner miss each other; side by side they touch.
    EXPECT_FALSE(Intersect(rr, RoundRect(19, 19, 20, 20, 5)));
    // An overlap one unit wide counts. At an offset of 20 the shapes share only the line x = 20,
    // which does not, although the corner circles centred at x = 15 and x = 25 just touch.
    EXPECT_TRUE(Intersect(rr, RoundRect(19, 0, 20, 20, 5)));
    EXPECT_FALSE(Intersect(rr, RoundRect(20, 0, 20, 20, 5)));
    // The radius is limited to half the shorter side.
    EXPECT_TRUE(Intersect(Vec2(10, 1), RoundRect(0, 0, 20, 2, 50)));
}

TEST(IntersectLineString, OpenSegmentsOnly) {
    const LineString triangle{{0, 0}, {10, 0}, {10, 10}};
    EXPECT_TRUE(Intersect(Circle(5, 1, 1), triangle));
    EXPECT_TRUE(triangle.intersects(Circle(10, 5, 0.5)));
    EXPECT_FALSE(Intersect(Circle(5, 5, 0.5), triangle));  // only the closing segment passes here
    // A single point forms no segment, so even a circle centred on it misses.
    EXPECT_FALSE(Intersect(Circle(0, 0, 5), LineString{{0, 0}}));
    EXPECT_FALSE(Intersect(Circle(0, 0, 5), LineString{}));
}

// What counts as contained depends on the shape: rectangles and ellipses may reach the right edge,
// while points, line ends, polygon corners and circles may not. A rectangle therefore contains
// itself, and an empty line string is contained because it has no point that could fail.
TEST(Contains, ShapesInRectangles) {
    const RectF r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(RectF(0, 0, 10, 10)));
    EXPECT_FALSE(r.contains(RectF(0, 0, 10.5, 10)));
    EXPECT_TRUE(Rect(0, 0, 10, 10).contains(Rect(2, 2, 8, 8)));
    EXPECT_TRUE(r.contains(RoundRect(0, 0, 10, 10, 3)));
    EXPECT_TRUE(r.contains(Line(0, 0, 9, 9)));
    EXPECT_FALSE(r.contains(Line(0, 0, 10, 9)));     // end on the right edge
    EXPECT_TRUE(r.contains(Triangle(1, 1, 9, 1, 1, 9)));
    EXPECT_FALSE(r.contains(Quad(1, 1, 9, 1, 9, 10, 1, 9)));
    EXPECT_TRUE(r.contains(Circle(4, 4, 4)));         // touching the left and top edges
    EXPECT_FALSE(r.contains(Circle(6, 5, 4)));        // touching the right edge (half-open)
    EXPECT_FALSE(r.contains(Circle(5, 5, 5)));
    EXPECT_FALSE(r.contains(Circle(9, 5, 1.5)));
    EXPECT_TRUE(r.contains(Ellipse(5, 5, 5, 2)));     // closed bounding rectangle
    EXPECT_FALSE(r.contains(Ellipse(5, 5, 5.5, 2)));
    EXPECT_TRUE(r.contains(LineString{}));
    EXPECT_TRUE(r.contains(LineString{{1, 1}, {9, 9}}));
    EXPECT_FALSE(Rect(0, 0, 10, 10).contains(LineString{{1, 1}, {10, 9}}));
}

} // namespace intersect_test
} // namespace hvn
