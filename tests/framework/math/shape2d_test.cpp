// Shape factories and the shapes' conversions to polygons.
#include <gtest/gtest.h>

#include <numbers>

#include "framework/math/ellipse.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/shape2d.hpp"
#include "tests/framework/math/recording_engine.hpp"

namespace hvn {
namespace shape2d_test {

// The vertices are floats and the expected values doubles, so a value such as 8.660254 cannot be
// compared exactly; the default tolerance absorbs the float rounding.
void ExpectNear(const Float2& actual, double x, double y, double tolerance = 1e-4) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
}

TEST(Shape2DFactories, RegularShapesAndStars) {
    // Corners start at the top and run clockwise on a y-down screen. The second one is 120 degrees
    // on: x = 10 * sin 120 = 8.66 and y = -10 * cos 120 = 5.
    const Shape2D triangle = Shape2D::Ngon(3, 10);
    ASSERT_EQ(triangle.vertices.size(), 3u);
    ExpectNear(triangle.vertices[0], 0, -10);
    ExpectNear(triangle.vertices[1], 8.660254, 5);
    ExpectNear(triangle.vertices[2], -8.660254, 5);
    EXPECT_EQ(triangle.indices, (Array<uint16>{0, 1, 2}));
    // Two sides enclose no area, so the result is an empty shape that callers can recognise by its
    // missing vertices.
    EXPECT_TRUE(Shape2D::Ngon(2, 10).vertices.empty());
    // A convex outline of n corners splits into n - 2 triangles: 4 for the hexagon, so 12 indices.
    EXPECT_EQ(Shape2D::Hexagon(5).indices.size(), 12u);

    const Shape2D twoPoints = Shape2D::NStar(2, 10, 5);
    EXPECT_EQ(twoPoints.vertices.size(), 4u);
    // Outer and inner points alternate, with the inner ones at odd indices. Two points give a
    // four-cornered outline, cut along the diagonal between the inner vertices 1 and 3.
    EXPECT_EQ(twoPoints.indices, (Array<uint16>{1, 2, 3, 3, 0, 1}));
    EXPECT_TRUE(Shape2D::NStar(1, 10, 5).vertices.empty());
    const Shape2D star = Shape2D::Star(100);
    ASSERT_EQ(star.vertices.size(), 10u);
    // Five tips plus three triangles for the pentagon inside them make 8 triangles.
    EXPECT_EQ(star.indices.size(), 24u);
    // The edges of a regular five-pointed star line up from tip to tip only when the inner radius
    // is (3 - sqrt 5) / 2 of the outer one, which is 38.1966 for 100.
    for (std::size_t i = 1; i < 10; i += 2) EXPECT_NEAR(Vec2(star.vertices[i]).length(), 38.196601125010515, 1e-4);
    // The star's triangles cover it exactly: its area from the polygon of its outline.
    EXPECT_NEAR(star.asPolygon().area(), Polygon(Array<Vec2>(star.vertices.begin(), star.vertices.end())).area(), 1e-2);
}

TEST(Shape2DFactories, PlusCrossRhombus) {
    const Shape2D plus = Shape2D::Plus(10, 4);
    ASSERT_EQ(plus.vertices.size(), 12u);
    ExpectNear(plus.vertices[0], 10, 2);
    // The horizontal bar is 20 x 4. The upright adds just its two 8 x 4 ends, because the middle
    // is already counted: 80 + 64 = 144.
    EXPECT_NEAR(plus.asPolygon().area(), 20 * 4 + 2 * 8 * 4, 1e-3);
    const Shape2D cross = Shape2D::Cross(10, 4, Vec2(1, 2));
    const Shape2D turned = Shape2D::Plus(10, 4, Vec2(1, 2), std::numbers::pi / 4);
    // Exact equality holds as long as both calls reach the points by the same arithmetic;
    // computing the cross another way could change the last bits and fail here.
    EXPECT_EQ(cross.vertices, turned.vertices);

    const Shape2D rhombus = Shape2D::Rhombus(4, 6, Vec2(10, 10));
    ExpectNear(rhombus.vertices[0], 10, 7);
    ExpectNear(rhombus.vertices[1], 12, 10);
    EXPECT_EQ(rhombus.indices, (Array<uint16>{0, 1, 3, 2, 3, 1}));
}

TEST(Shape2DFactories, Arrow) {
    const Shape2D arrow = Shape2D::Arrow(Vec2(0, 0), Vec2(10, 0), 2, Vec2(4, 20));
    ASSERT_EQ(arrow.vertices.size(), 7u);
    // Shorter than its head: the head is scaled by 0.5, 10 long and 2 wider than the shaft.
    ExpectNear(arrow.vertices[3], 10, 0);
    // Half the shaft is 1 and half the scaled extra width is 4 * 0.5 / 2 = 1, so the head reaches
    // 2 to each side. Its base lies at the start point, which leaves the shaft no length.
    ExpectNear(arrow.vertices[1], 0, -1);
    ExpectNear(arrow.vertices[2], 0, -2);
    ExpectNear(arrow.vertices[4], 0, 2);
    EXPECT_EQ(arrow.indices, (Array<uint16>{1, 5, 0, 0, 5, 6, 3, 4, 2}));
    // Equal end points give no direction, and a zero shaft width or zero head width leaves nothing
    // to build; each case returns an empty shape.
    EXPECT_TRUE(Shape2D::Arrow(Vec2(1, 1), Vec2(1, 1), 2, Vec2(4, 4)).vertices.empty());
    EXPECT_TRUE(Shape2D::Arrow(Line(0, 0, 10, 0), 0, Vec2(4, 4)).vertices.empty());
    EXPECT_TRUE(Shape2D::Arrow(Line(0, 0, 10, 0), 1, Vec2(0, 4)).vertices.empty());
}

TEST(Shape2DFactories, RectBalloonAndStairs) {
    const Shape2D balloon = Shape2D::RectBalloon(RectF(0, 0, 100, 50), Vec2(200, 30));
    ASSERT_EQ(balloon.vertices.size(), 7u);
    // The target is to the right and below mid-height, so the tail leaves the lower half of the
    // right side. Its base is centred at 37.5 and spans a quarter of the height: 37.5 - 6.25 =
    // 31.25 to 37.5 + 6.25 = 43.75.
    ExpectNear(balloon.vertices[0], 100, 31.25);
    ExpectNear(balloon.vertices[1], 200, 30);
    ExpectNear(balloon.vertices[2], 100, 43.75);
    ExpectNear(balloon.vertices[3], 100, 50);
    ExpectNear(balloon.vertices[4], 0, 50);
    ExpectNear(balloon.vertices[5], 0, 0);
    ExpectNear(balloon.vertices[6], 100, 0);
    EXPECT_EQ(balloon.indices, (Array<uint16>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    // Tail above: the top side's right half, between the corners.
    const Shape2D up = Shape2D::RectBalloon(RectF(0, 0, 100, 50), Vec2(70, -100));
    EXPECT_NEAR(up.asPolygon().area(), 5000 + 0.5 * 25 * 100, 1e-2);

    const Shape2D stairs = Shape2D::Stairs(Vec2(0, 0), 30, 30, 3);
    // Each step adds two vertices to a fixed pair, 2 * 3 + 2 = 8, and fills one column with two
    // triangles, giving 18 indices.
    ASSERT_EQ(stairs.vertices.size(), 8u);
    EXPECT_EQ(stairs.indices.size(), 18u);
    ExpectNear(stairs.vertices[1], -30, 0);
    ExpectNear(stairs.vertices[2], -30, -10);
    ExpectNear(stairs.vertices[7], 0, -30);
    // The columns are 10 wide and 10, 20 and 30 high, so the area is 10 * 60 = 600.
    EXPECT_NEAR(stairs.asPolygon().area(), 600, 1e-3);
    // Passing false mirrors the stairs about the starting point: the low step moves from x = -30
    // to x = 30.
    ExpectNear(Shape2D::Stairs(Vec2(0, 0), 30, 30, 3, false).vertices[2], 30, -10);
    EXPECT_TRUE(Shape2D::Stairs(Vec2(0, 0), 30, 30, 0).vertices.empty());
    EXPECT_TRUE(Shape2D::Stairs(Vec2(0, 0), 30, 30, -1).vertices.empty());
}

using ShapePolygons = RecordingEngine;

TEST_F(ShapePolygons, AsPolygon) {
    const Polygon triangle = Triangle(0, 0, 10, 0, 0, 5).asPolygon();
    EXPECT_EQ(triangle.indices(), (Array<uint16>{0, 1, 2}));
    EXPECT_EQ(triangle.boundingRect(), RectF(0, 0, 10, 5));

    const Polygon rect = Rect(1, 2, 3, 4).asPolygon();
    EXPECT_EQ(rect.outer(), (Array<Vec2>{{1, 2}, {4, 2}, {4, 6}, {1, 6}}));
    EXPECT_EQ(rect.indices(), (Array<uint16>{0, 1, 3, 3, 1, 2}));
    EXPECT_DOUBLE_EQ(rect.area(), 12);

    const Polygon quad = Quad(Vec2(0, 0), Vec2(10, 0), Vec2(10, 10), Vec2(0, 10)).asPolygon();
    EXPECT_EQ(quad.boundingRect(), RectF(0, 0, 10, 10));
    EXPECT_DOUBLE_EQ(quad.area(), 100);

    // Circle polygons start at the top, while ellipse polygons start at the right; both run
    // clockwise on screen. Code that uses vertex 0 of one cannot be reused for the other
    // unchanged.
    const Polygon circle = Circle(0, 0, 10).asPolygon(4);
    ASSERT_EQ(circle.outer().size(), 4u);
    EXPECT_NEAR(circle.outer()[1].x, 10, 1e-12);
    EXPECT_NEAR(circle.outer()[2].y, 10, 1e-12);
    EXPECT_EQ(circle.indices(), (Array<uint16>{0, 1, 2, 0, 2, 3}));
    // Qualities under 3 still give one triangle, so these small values do not produce an empty
    // polygon.
    for (uint32 q : {0u, 1u, 2u}) EXPECT_EQ(Circle(5).asPolygon(q).num_triangles(), 1u);
    const Polygon ellipse = Ellipse(0, 0, 4, 2).asPolygon(4);
    EXPECT_EQ(ellipse.outer()[0], Vec2(4, 0));
    EXPECT_NEAR(ellipse.outer()[1].y, 2, 1e-12);
    EXPECT_NEAR(ellipse.boundingRect().y, -2, 1e-12);

    const Polygon rounded = RoundRect(0, 0, 100, 50, 10).asPolygon();
    EXPECT_EQ(rounded.outer().size(), 32u);
    EXPECT_EQ(rounded.num_triangles(), 30u);
    EXPECT_EQ(rounded.boundingRect(), RectF(0, 0, 100, 50));
    // A radius of 0 gives an empty polygon here, not the plain rectangle, which differs from
    // rounded() with four zero radii.
    EXPECT_TRUE(RoundRect(0, 0, 10, 10, 0).asPolygon().isEmpty());
    // Radius 30 on 100 x 40 is used as 20.
    EXPECT_NEAR(RoundRect(0, 0, 100, 40, 30).asPolygon().area(), 4000 - 400 * (4 - std::numbers::pi), 10);
}

TEST_F(ShapePolygons, RoundedWithFourRadii) {
    EXPECT_EQ(RectF(0, 0, 10, 20).rounded(0, 0, 0, 0).outer(), (Array<Vec2>{{0, 0}, {10, 0}, {10, 20}, {0, 20}}));
    EXPECT_EQ(RectF(0, 0, 10, 20).rounded(-3, 0, 0, 0).outer().size(), 4u);
    const Polygon one = Rect(0, 0, 100, 100).rounded(10, 0, 0, 0);
    // The rounded corner brings eight points and each sharp corner one.
    EXPECT_EQ(one.outer().size(), 8u + 3u);
    // The arc is made of 7 chords, which lie inside the true curve and cut off about 0.7 of area,
    // so the tolerance of 2 covers the difference.
    EXPECT_NEAR(one.area(), 10000 - 100 * (1 - std::numbers::pi / 4), 2);
}

TEST_F(ShapePolygons, Shape2DDrawing) {
    const Shape2D hexagon = Shape2D::Hexagon(10);
    hexagon.draw();
    hexagon.drawFrame(2);
    // An empty shape is not filtered out: it still reaches the renderer as a third call, one
    // without indices.
    Shape2D().draw();
    const auto& calls = renderer().pending();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, DrawKind::Polygon);
    EXPECT_EQ(calls[0].indices, std::vector<uint16>(hexagon.indices.begin(), hexagon.indices.end()));
    EXPECT_EQ(calls[1].kind, DrawKind::PolygonFrame);
    // A frame records its outline's point count first, 6 for the hexagon.
    EXPECT_EQ(calls[1].args[0], 6.0f);
    EXPECT_TRUE(calls[2].indices.empty());
}

} // namespace shape2d_test
} // namespace hvn
