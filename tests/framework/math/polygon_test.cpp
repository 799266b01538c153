// Polygon construction, read-only members, translation and the in-place transforms.
#include <gtest/gtest.h>

#include <numbers>

#include "framework/math/intersect.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "tests/framework/math/recording_engine.hpp"

namespace hvn {
namespace polygon_test {

// Clockwise on screen, with y pointing down. This is the winding the checked constructor accepts;
// the reversed ring is rejected below.
const Array<Vec2> Square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// 2 x 2, in the middle, wound the other way.
const Array<Vec2> Hole{{4, 4}, {4, 6}, {6, 6}, {6, 4}};

// The default tolerance suits results that float holds exactly. Rotated shapes need about 1e-5,
// because their rectangle comes from float vertices.
void ExpectRect(const RectF& r, double x, double y, double w, double h, double tolerance = 1e-9) {
    EXPECT_NEAR(r.x, x, tolerance);
    EXPECT_NEAR(r.y, y, tolerance);
    EXPECT_NEAR(r.w, w, tolerance);
    EXPECT_NEAR(r.h, h, tolerance);
}

TEST(PolygonConstruction, RejectedInputIsEmpty) {
    // The edges (0, 0)-(10, 10) and (10, 0)-(0, 10) cross at (5, 5), so the ring is not simple.
    const Array<Vec2> figureEight{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    Array<Vec2> closedRing = Square;
    closedRing.push_back(Square.front());
    const Array<Vec2> counterClockwise(Square.rbegin(), Square.rend());
    struct Case {
        const char* name;
        Polygon polygon;
    };
    // The third argument, true, asks for the validity check; too few or too many vertices are
    // refused without it. 65537 is one vertex more than a uint16 index can address, as indices end
    // at 65535.
    const Case cases[] = {
        {"two points", Polygon(Array<Vec2>{{0, 0}, {1, 1}})},
        {"figure eight, checked", Polygon(figureEight, {}, true)},
        {"repeated first vertex, checked", Polygon(closedRing, {}, true)},
        {"counter-clockwise on screen, checked", Polygon(counterClockwise, {}, true)},
        {"too many vertices", Polygon(Array<Vec2>(65537, Vec2(1, 1)))},
        {"two points with triangles", Polygon(Array<Vec2>{{0, 0}, {1, 1}}, Array<uint16>{0, 1, 0}, RectF(0, 0, 1, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A rejected polygon must look the same through each accessor, with no leftover vertices
        // or rectangle from the refused input.
        EXPECT_TRUE(c.polygon.isEmpty());
        EXPECT_FALSE(static_cast<bool>(c.polygon));
        EXPECT_EQ(c.polygon.num_triangles(), 0u);
        EXPECT_EQ(c.polygon.area(), 0);
        EXPECT_EQ(c.polygon.boundingRect(), RectF(0, 0, 0, 0));
        EXPECT_TRUE(c.polygon.vertices().empty());
    }
    // Unchecked, the figure eight and the counter-clockwise square are taken.
    EXPECT_FALSE(Polygon(figureEight).isEmpty());
    // The area is positive for this winding too, so its sign cannot be used to tell the direction
    // of a ring.
    EXPECT_DOUBLE_EQ(Polygon(counterClockwise).area(), 100);
    EXPECT_FALSE(Polygon(Square, {}, true).isEmpty());
}

TEST(PolygonConstruction, SquareAndSquareWithHole) {
    const Polygon square(Square);
    EXPECT_DOUBLE_EQ(square.area(), 100);
    EXPECT_DOUBLE_EQ(square.perimeter(), 40);
    EXPECT_EQ(square.boundingRect(), RectF(0, 0, 10, 10));
    // A simple ring of n vertices splits into n - 2 triangles, here 4 - 2.
    EXPECT_EQ(square.num_triangles(), 2u);
    EXPECT_FALSE(square.hasHoles());

    const Polygon holed(Square, {Hole}, true);
    ASSERT_FALSE(holed.isEmpty());
    // The hole is taken off the area, 100 - 4, but its edges add to the perimeter, 40 + 8.
    EXPECT_DOUBLE_EQ(holed.area(), 96);
    EXPECT_DOUBLE_EQ(holed.perimeter(), 48);
    EXPECT_EQ(holed.num_holes(), 1u);
    // Four outer vertices followed by the four of the hole; both rings share one buffer.
    EXPECT_EQ(holed.vertices().size(), 8u);
    EXPECT_FALSE(holed.intersects(Vec2(5, 5)));
    EXPECT_TRUE(holed.intersects(Vec2(2, 5)));
    EXPECT_FALSE(Intersect(Point(5, 5), holed));

    // A hole of two points is dropped; a valid ring keeps its place in the vertex buffer.
    const Polygon dropped(Square, {Array<Vec2>{{1, 1}, {2, 2}}});
    EXPECT_EQ(dropped.num_holes(), 0u);
    EXPECT_EQ(dropped.vertices().size(), 4u);
}

TEST(PolygonConstruction, GivenTrianglesKeepTheirRectangle) {
    // Only one of the square's two triangles is given, and the rectangle deliberately does not
    // fit. The area of 50 shows that the triangles are used as passed, and the rectangle is stored
    // and not recomputed.
    const Polygon polygon(Square, Array<uint16>{0, 1, 2}, RectF(-5, -5, 1, 1));
    EXPECT_EQ(polygon.boundingRect(), RectF(-5, -5, 1, 1));
    EXPECT_EQ(polygon.num_triangles(), 1u);
    EXPECT_DOUBLE_EQ(polygon.area(), 50);
    EXPECT_EQ(polygon.triangle(0), Triangle(0, 0, 10, 0, 10, 10));
}

TEST(PolygonConstruction, CopyAndMove) {
    Polygon a(Square, {Hole});
    Polygon b(a);
    EXPECT_EQ(b.outer(), a.outer());
    EXPECT_EQ(b.indices(), a.indices());
    Polygon c(std::move(a));
    EXPECT_TRUE(a.isEmpty());  // NOLINT(bugprone-use-after-move): the source keeps an empty polygon
    EXPECT_EQ(c.num_holes(), 1u);
    // Assigning to the moved-from object must make it fully usable again.
    a = c;
    EXPECT_EQ(a.num_holes(), 1u);
    b = std::move(c);
    EXPECT_TRUE(c.isEmpty());  // NOLINT(bugprone-use-after-move)
    EXPECT_DOUBLE_EQ(b.area(), 96);
}

TEST(PolygonConstruction, WellFormedness) {
    EXPECT_TRUE(Polygon::IsWellFormed(Square));
    EXPECT_TRUE(Polygon::IsWellFormed(Square, {Hole}));
    // Reversed, the hole runs the same way round as the outer ring. A well-formed hole has to run
    // the opposite way.
    const Array<Vec2> sameWayHole(Hole.rbegin(), Hole.rend());
    EXPECT_FALSE(Polygon::IsWellFormed(Square, {sameWayHole}));
    // Wound correctly but lying wholly beyond the square, so only its position can make it fail.
    const Array<Vec2> outsideHole{{20, 20}, {20, 22}, {22, 22}, {22, 20}};
    EXPECT_FALSE(Polygon::IsWellFormed(Square, {outsideHole}));
    // A single coordinate that is not a number is enough to fail the ring.
    EXPECT_FALSE(Polygon::IsWellFormed(Array<Vec2>{{0, 0}, {10, 0}, {NAN, 10}, {0, 10}}));
}

TEST(PolygonTranslation, MovedCopyAndInPlace) {
    const Polygon square(Square, {Hole});
    // movedBy works on a copy: the source is checked again below and must still start at (0, 0).
    const Polygon moved = square.movedBy(5, 5);
    EXPECT_EQ(moved.boundingRect(), RectF(5, 5, 10, 10));
    EXPECT_EQ(moved.holes()[0][0], Vec2(9, 9));
    // Index 4 is the first hole vertex, after the four outer ones. (4, 4) moved by 5 must show up
    // in the float buffer as well as in the double rings.
    EXPECT_EQ(moved.vertices()[4], Float2(9, 9));
    EXPECT_EQ(square.boundingRect(), RectF(0, 0, 10, 10));
    Polygon empty;
    // Moving an empty polygon must leave its rectangle at zero and not shift it to (1, 1).
    empty.moveBy(1, 1);
    EXPECT_EQ(empty.boundingRect(), RectF(0, 0, 0, 0));
}

TEST(PolygonTransforms, RotateScaleTransform) {
    Polygon rotated(Square);
    // Taken by value, so the comparison after the rotation is against the old indices and not
    // against the live buffer.
    const auto indices = rotated.indices();
    rotated.rotate(std::numbers::pi / 2);
    // A quarter turn about the origin maps (x, y) to (-y, x): (10, 0) becomes (0, 10), and (10,
    // 10) becomes (-10, 10).
    const Vec2 expected[] = {{0, 0}, {0, 10}, {-10, 10}, {-10, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(rotated.outer()[i].x, expected[i].x, 1e-12);
        EXPECT_NEAR(rotated.outer()[i].y, expected[i].y, 1e-12);
        // The vertex buffer is float, so it gets 1e-5 where the double ring is held to 1e-12.
        EXPECT_NEAR(rotated.vertices()[i].x, expected[i].x, 1e-5);
    }
    ExpectRect(rotated.boundingRect(), -10, 0, 10, 10, 1e-5);
    // A rotation moves vertices without changing which of them form a triangle, so the indices
    // must stay as they were.
    EXPECT_EQ(rotated.indices(), indices);

    const Polygon scaled = Polygon(Square).scaled(Vec2(2, 0.5));
    // Scaling is about the origin, so the corner (10, 10) goes to (20, 5). The factors 2 and 0.5
    // cancel out in the area.
    EXPECT_EQ(scaled.boundingRect(), RectF(0, 0, 20, 5));
    EXPECT_DOUBLE_EQ(scaled.area(), 100);

    // The bounding rectangle follows the float vertex buffer, holes included.
    Polygon holed(Square, {Hole});
    holed.rotateAt(Vec2(5, 5), std::numbers::pi);
    ExpectRect(holed.boundingRect(), 0, 0, 10, 10, 1e-5);
    // The in-place and the copying form must agree exactly, without a tolerance.
    EXPECT_EQ(holed.holes(), Polygon(Square, {Hole}).rotatedAt(5, 5, std::numbers::pi).holes());
    EXPECT_NEAR(holed.holes()[0][0].x, 6, 1e-12);

    // The arguments are sine 1 and cosine 0, a quarter turn followed by the offset: (10, 0) turns
    // to (0, 10) and lands on (100, 10).
    const Polygon transformed = Polygon(Square).transformed(1, 0, Vec2(100, 0));
    EXPECT_EQ(transformed.outer()[1], Vec2(100, 10));
    ExpectRect(transformed.boundingRect(), 90, 0, 10, 10);
}

TEST(PolygonDerived, SimplifiedHullCentroidAppend) {
    // The second vertex lies only 0.5 off the line between its neighbours, so the default
    // simplification drops it. A negative distance keeps the ring unchanged.
    const Array<Vec2> dented{{0, 0}, {5, 0.5}, {10, 0}, {10, 10}, {0, 10}};
    const Polygon polygon(dented);
    EXPECT_EQ(polygon.simplified().outer(), (Array<Vec2>{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    EXPECT_EQ(polygon.simplified(-1).outer(), dented);
    EXPECT_TRUE(Polygon().simplified().isEmpty());

    // The vertex (5, 5) dents the right side. The hull skips it, which leaves the four corners and
    // the full 100.
    const Polygon hull = Polygon(Array<Vec2>{{0, 0}, {10, 0}, {5, 5}, {10, 10}, {0, 10}}).calculateConvexHull();
    EXPECT_EQ(hull.outer().size(), 4u);
    EXPECT_DOUBLE_EQ(hull.area(), 100);

    const Vec2 centre = Polygon(Square).centroid();
    EXPECT_NEAR(centre.x, 5, 1e-12);
    EXPECT_NEAR(centre.y, 5, 1e-12);
    // The hole lies right of the middle and pulls the centroid left: (100 * 5 - 4 * 7) / 96 is
    // about 4.92. It is symmetric about y = 5, so y does not move.
    const Array<Vec2> offHole{{6, 4}, {6, 6}, {8, 6}, {8, 4}};
    const Vec2 holedCentre = Polygon(Square, {offHole}).centroid();
    EXPECT_LT(holedCentre.x, 5);
    EXPECT_NEAR(holedCentre.y, 5, 1e-12);
    EXPECT_EQ(Polygon().centroid(), Vec2(0, 0));
    // Points on one line enclose no area to weight by. The first vertex is returned, not the mean,
    // which would be (4, 4).
    EXPECT_EQ(Polygon(Array<Vec2>{{3, 3}, {4, 4}, {5, 5}}).centroid(), Vec2(3, 3));

    Polygon a(Square);
    // The squares overlap in a 5 x 5 corner, so the union is 100 + 100 - 25 = 175.
    EXPECT_TRUE(a.append(Polygon(Square).movedBy(5, 5)));
    EXPECT_DOUBLE_EQ(a.area(), 175);
    Polygon far(Square);
    // Shapes that lie apart cannot form one polygon: append reports false and must leave the outer
    // ring as it was.
    EXPECT_FALSE(far.append(Polygon(Square).movedBy(50, 0)));
    EXPECT_EQ(far.outer(), Square);
}

TEST(PolygonDerived, Repair) {
    // Well-formed input comes back with the same vertices in the same order, not merely an equal
    // shape.
    const MultiPolygon same = Polygon::Repair(Square, {Hole});
    ASSERT_EQ(same.size(), 1u);
    EXPECT_EQ(same[0].outer(), Square);
    EXPECT_EQ(same[0].num_holes(), 1u);

    // A figure eight becomes its two lobes, each well-formed.
    const MultiPolygon lobes = Polygon::Repair({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
    ASSERT_EQ(lobes.size(), 2u);
    for (const Polygon& p : lobes) {
        EXPECT_TRUE(Polygon::IsWellFormed(p.outer(), p.holes()));
        // Each lobe is a triangle with a base of 10 and a height of 5, meeting the other at (5,
        // 5).
        EXPECT_NEAR(p.area(), 25, 1e-9);
    }

    // Wound the wrong way, with a hole the wrong way and one reaching outside: the outer area
    // less the holes.
    const Array<Vec2> reversed(Square.rbegin(), Square.rend());
    // Measures 4 x 2, but only the half up to x = 10 overlaps the square. It therefore removes 4
    // and not 8, and leaves a notch in the edge.
    const Array<Vec2> sticking{{8, 4}, {12, 4}, {12, 6}, {8, 6}};
    const MultiPolygon repaired = Polygon::Repair(reversed, {Array<Vec2>(Hole.rbegin(), Hole.rend()), sticking});
    ASSERT_EQ(repaired.size(), 1u);
    EXPECT_NEAR(repaired[0].area(), 100 - 4 - 4, 1e-9);
    EXPECT_TRUE(Polygon::IsWellFormed(repaired[0].outer(), repaired[0].holes()));

    // Input that encloses nothing or holds a NaN gives an empty list, not a list with an empty
    // polygon in it.
    EXPECT_TRUE(Polygon::Repair({{0, 0}, {1, 1}}).empty());
    EXPECT_TRUE(Polygon::Repair({{0, 0}, {NAN, 1}, {1, 0}}).empty());

    MultiPolygon scaled = Polygon::Repair(Square);
    scaled.scale(2);
    // A factor of 2 applies to both axes, so the area grows fourfold.
    EXPECT_DOUBLE_EQ(scaled[0].area(), 400);
}

TEST(PolygonBuffers, EdgeCases) {
    const Polygon holed(Square, {Hole});
    // Distance 0 must hand back the same rings and triangles, not rebuilt ones that merely cover
    // the same area.
    const Polygon copy = holed.calculateBuffer(0);
    EXPECT_EQ(copy.outer(), holed.outer());
    EXPECT_EQ(copy.indices(), holed.indices());
    EXPECT_TRUE(Polygon().calculateRoundBuffer(0).isEmpty());

    // Mitred: the square grown by 1 on every side; the 2 x 2 hole closes, a 6 x 6 one shrinks.
    const Polygon grown = holed.calculateBuffer(1);
    // Sharp corners make this a full 12 x 12 square. The hole loses 1 on each side, 2 - 2 = 0, and
    // disappears.
    EXPECT_NEAR(grown.area(), 144, 1e-9);
    EXPECT_EQ(grown.num_holes(), 0u);
    const Array<Vec2> wideHole{{2, 2}, {2, 8}, {8, 8}, {8, 2}};
    // The 6 x 6 hole loses 1 on each side and stays as 4 x 4, which is the 16 taken off.
    EXPECT_NEAR(Polygon(Square, {wideHole}).calculateBuffer(1).area(), 144 - 16, 1e-9);
    // Wound either way, the same result.
    EXPECT_NEAR(Polygon(Array<Vec2>(Square.rbegin(), Square.rend())).calculateBuffer(1).area(), 144, 1e-9);
    // Shrunk into two pieces: empty, not the larger piece.
    const Polygon dumbbell(Array<Vec2>{{0, 0}, {10, 0}, {10, 4.5}, {11, 4.5}, {11, 0}, {21, 0}, {21, 10},
                                       {11, 10}, {11, 5.5}, {10, 5.5}, {10, 10}, {0, 10}});
    // The bar joining the two squares is 1 high, from 4.5 to 5.5. Taking 1 off both its sides
    // removes it and cuts the shape in two.
    EXPECT_TRUE(dumbbell.calculateBuffer(-1).isEmpty());
    EXPECT_TRUE(holed.calculateBuffer(NAN).isEmpty());

    // A stadium 2 wide and 12 long.
    const Polygon stadium = LineString({{0, 0}, {10, 0}}).calculateBuffer(1, 24);
    ASSERT_FALSE(stadium.isEmpty());
    EXPECT_NEAR(stadium.boundingRect().x, -1, 1e-9);
    EXPECT_NEAR(stadium.boundingRect().w, 12, 1e-9);
    EXPECT_NEAR(stadium.boundingRect().h, 2, 1e-9);
    // The straight part covers 10 x 2, and the two round ends together make a circle of radius 1.
    // The tolerance allows for arcs drawn as short straight edges.
    EXPECT_NEAR(stadium.area(), 20 + std::numbers::pi, 0.05);
    // One point gives no direction to offset from, so the result is empty and not a disc.
    EXPECT_TRUE(LineString(1, Vec2(0, 0)).calculateBuffer(1).isEmpty());
    // A closed request with 2 points is buffered open; a negative quality counts as 0.
    EXPECT_EQ(LineString({{0, 0}, {10, 0}}).calculateBufferClosed(1).outer(), stadium.outer());
    EXPECT_FALSE(LineString({{0, 0}, {10, 0}, {10, 10}}).calculateBuffer(1, -5).isEmpty());
    // A closed loop gives a band: the outside grown with round corners, the inside a hole.
    for (const Array<Vec2>& loop : {Square, Array<Vec2>(Square.rbegin(), Square.rend())}) {
        const Polygon band = LineString(loop).calculateBufferClosed(1, 24);
        ASSERT_EQ(band.num_holes(), 1u);
        EXPECT_NEAR(band.boundingRect().w, 12, 1e-9);
        // Outside, the 12 x 12 square loses its four 1 x 1 corners and gains four quarter circles,
        // 144 - 4 + pi. Inside, an 8 x 8 hole takes off 64.
        EXPECT_NEAR(band.area(), 144 - 4 + std::numbers::pi - 64, 0.05);
    }
}

TEST(PolygonTests, AgainstOtherShapes) {
    const Polygon holed(Square, {Hole});
    EXPECT_TRUE(holed.intersects(RectF(9, 9, 5, 5)));
    // Spans 4.5 to 5.5 both ways and so lies wholly in the hole, although it is within the
    // bounding rectangle.
    EXPECT_FALSE(holed.intersects(RectF(4.5, 4.5, 1, 1)));
    // The hole's edges are 1 away from its middle: a radius of 1.5 reaches the solid part, and 0.5
    // does not.
    EXPECT_TRUE(holed.intersects(Circle(5, 5, 1.5)));
    EXPECT_FALSE(holed.intersects(Circle(5, 5, 0.5)));
    EXPECT_TRUE(holed.intersects(Line(-5, 5, 20, 5)));
    EXPECT_FALSE(holed.intersects(Line(4.5, 5, 5.5, 5)));
    EXPECT_TRUE(holed.intersects(Triangle(9, 9, 20, 9, 20, 20)));
    EXPECT_TRUE(holed.intersects(Quad(Vec2(9, 9), Vec2(20, 9), Vec2(20, 20), Vec2(9, 20))));
    EXPECT_TRUE(holed.intersects(RoundRect(9, 9, 5, 5, 1)));
    EXPECT_FALSE(holed.intersects(RoundRect(20, 20, 5, 5, 1)));
    // Inside the hole, touching its edge: boundaries that touch count, when the bounds overlap.
    EXPECT_TRUE(holed.intersects(Polygon(Array<Vec2>{{4, 4}, {5, 4}, {5, 5}, {4, 5}})));
    // The squares share the edge x = 10, but their bounds only touch and do not overlap, so this
    // is no hit.
    EXPECT_FALSE(holed.intersects(Polygon(Square).movedBy(10, 0)));
    EXPECT_FALSE(holed.intersects(Polygon(Square).movedBy(20, 0)));
    // Halved about the origin the ring spans 2 to 3, and the move takes it to 4.5 to 5.5, inside
    // the hole without touching it.
    EXPECT_FALSE(holed.intersects(Polygon(Hole).scaled(0.5).moveBy(2.5, 2.5)));
    EXPECT_FALSE(Polygon().intersects(Vec2(0, 0)));
    EXPECT_FALSE(Polygon().intersects(Polygon(Square)));

    EXPECT_TRUE(RectF(0, 0, 20, 20).contains(holed));
    // The right and bottom edges lie at -1 + 11.5 = 10.5, just past the polygon. The case above
    // and the last one show that shared edges still count as contained.
    EXPECT_TRUE(RectF(-1, -1, 11.5, 11.5).contains(holed));
    EXPECT_FALSE(RectF(0, 0, 10, 9).contains(holed));
    // An empty polygon is contained in nothing, even though its rectangle of zeros would fit.
    EXPECT_FALSE(RectF(0, 0, 100, 100).contains(Polygon()));
    EXPECT_TRUE(Rect(0, 0, 10, 10).contains(holed));
}

using PolygonDraw = RecordingEngine;

TEST_F(PolygonDraw, HandsTheStoredBuffers) {
    const Polygon holed(Square, {Hole});
    holed.draw(ColorF(1, 0, 0, 1));
    holed.draw(Vec2(1, 2));
    holed.drawFrame(2.0);
    holed.drawTransformed(0, 1, Vec2(3, 4));
    holed.drawWireframe();
    const auto& calls = renderer().pending();
    // Two fills, then a frame of two closed lines, one for the outer ring and one for the hole,
    // then one transformed fill and one record per triangle for the wireframe.
    ASSERT_EQ(calls.size(), 2u + 2u + 1u + holed.num_triangles());
    EXPECT_EQ(calls[0].kind, DrawKind::Polygon);
    EXPECT_EQ(calls[0].indices, std::vector<uint16>(holed.indices().begin(), holed.indices().end()));
    EXPECT_EQ(calls[1].args[1 + 16], 1.0f);  // offset present
    EXPECT_EQ(calls[2].kind, DrawKind::LineString);
    EXPECT_EQ(calls[3].kind, DrawKind::LineString);
    EXPECT_EQ(calls[4].kind, DrawKind::PolygonTransformed);

    renderer().clearRecords();
    Polygon().draw();
    Polygon().drawFrame();
    Polygon().drawWireframe();
    // Filling an empty polygon still records one call, without indices, while the frame and the
    // wireframe record nothing.
    ASSERT_EQ(renderer().pending().size(), 1u);
    EXPECT_TRUE(renderer().pending()[0].indices.empty());
}

} // namespace polygon_test
} // namespace hvn
