/*
 * Checks the geometry that the Vertex2DBuilder functions produce for filled and framed shapes,
 * triangle lists and textured quads. A builder asks the VertexSink for room, writes vertices and
 * indices there and returns the number of indices, or 0 when it draws nothing. The sink holds the
 * result of the latest build; its base is added to the indices, and its calls counter tells input
 * refused up front from a request for room that was denied. The segment counts are pinned first,
 * because the sizes expected of circles, arcs and rounded corners follow from them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "framework/graphics/vertex2d_builder.hpp"
#include "tests/framework/graphics/vertex_sink.hpp"

namespace hvn {
namespace vertex2d_builder_shapes_test {

using namespace Vertex2DBuilder;
using test::ExpectNear;
using test::kBlue;
using test::kRed;
using test::VertexSink;

constexpr float kPi = std::numbers::pi_v<float>;

TEST(SegmentCounts, CircleAndFrameBySize) {
    // v is the radius times the scale. BuildCircle() with radius 10 at scale 1 uses the row for 10
    // and gets 20 segments. For frames it is the outer radius.
    struct Row {
        float v;
        uint16 circle, frame;
    };
    // The rows 5 and 5.0001 stand on both sides of a step: the circle count jumps from 16 to 18,
    // with 5 itself still on the lower side. The last row reaches the upper limit of 255.
    const Row rows[] = {{0, 6, 6},     {0.5f, 6, 6},  {2.5f, 10, 8}, {3, 12, 8},     {5, 16, 10},
                        {5.0001f, 18, 10}, {8, 19, 16}, {10, 20, 16}, {30, 29, 26}, {50, 38, 35},
                        {100, 61, 57}, {200, 106, 103}, {600, 255, 255}};
    for (const Row& r : rows) {
        EXPECT_EQ(CalculateCircleQuality(r.v), r.circle) << r.v;
        EXPECT_EQ(CalculateCircleFrameQuality(r.v), r.frame) << r.v;
    }
    // Converting a float that is too large, or NaN, to an integer is undefined in C++, so the
    // limits have to apply before the conversion. Huge values end at 255 and NaN at the minimum of
    // 6.
    EXPECT_EQ(CalculateCircleQuality(1e30f), 255);
    EXPECT_EQ(CalculateCircleQuality(NAN), 6);
    EXPECT_EQ(CalculateCircleFrameQuality(NAN), 6);
}

TEST(SegmentCounts, EllipseRoundRectArcAndTexturedCircle) {
    for (auto [v, n] : {std::pair{10.0f, 20}, {100.0f, 40}, {1000.0f, 243}, {0.0f, 18}, {1e9f, 255}})
        EXPECT_EQ(CalculateEllipseQuality(v), n) << v;
    // L is the number of points for one corner, not for the whole outline. It does not drop below
    // 3, even for a negative input.
    for (auto [e, L] : {std::pair{0.5f, 3}, {3.0f, 5}, {10.0f, 8}, {20.0f, 10}, {100.0f, 26}, {400.0f, 64}, {-1.0f, 3}})
        EXPECT_EQ(CalculateRoundRectQuality(e), L) << e;
    // n counts points along the arc, one more than its segments. The sign of the angle does not
    // matter. A quarter turn at 100 needs 20 points and a half turn 40, while a full turn stays at
    // 40; a tiny angle still gets 3.
    struct Arc {
        float v, angle;
        uint16 n;
    };
    const Arc arcs[] = {{100, kPi / 2, 20}, {100, kPi, 40},  {100, -kPi, 40}, {100, 2 * kPi, 40},
                        {0.5f, kPi, 4},     {3, kPi, 7},     {7, kPi, 11},    {100, 0.01f, 3},
                        {1e6f, kPi, 255}};
    for (const Arc& a : arcs) EXPECT_EQ(CalculateCircleArcQuality(a.v, a.angle), a.n) << a.v << " " << a.angle;
    EXPECT_EQ(CalculateTexturedCircleQuality(100), 40);
    EXPECT_EQ(CalculateTexturedCircleQuality(1e6f), 255);
}

// The circles are stored one after another, so the offset of n is the sum of the smaller counts: 6
// for n = 7 and 765 for n = 40. The total is (6 + 40) * 35 / 2 = 805.
TEST(CircleTable, HoldsEveryUnitCircleFrom6To40Points) {
    EXPECT_EQ(CircleTable.size(), 805u);
    EXPECT_EQ(CircleTableOffset(6), 0u);
    EXPECT_EQ(CircleTableOffset(7), 6u);
    EXPECT_EQ(CircleTableOffset(40) + 40, 805u);
    for (uint16 n = 6; n <= 40; ++n) {
        for (uint16 i = 0; i < n; ++i) {
            const double angle = 2 * std::numbers::pi * i / n;
            // The sine is negated because y points down on the screen; the points therefore run
            // counter-clockwise as seen.
            ExpectNear(CircleTable[CircleTableOffset(n) + i], {float(std::cos(angle)), float(-std::sin(angle))}, 1e-5f);
        }
    }
}

TEST(BuildCircle, FanFromCentreCounterClockwiseOnScreen) {
    VertexSink sink;
    sink.base = 100;
    // Twenty triangles share the centre, which makes 60 indices but only 21 vertices. Vertex 0 is
    // the centre and the rim begins at vertex 1, so vertex 6 is five steps of 18 degrees on.
    ASSERT_EQ(BuildCircle(sink, {50, 60}, 10, kRed, kBlue, 1), 60);  // 20 segments
    ASSERT_EQ(sink.vertices.size(), 21u);
    EXPECT_EQ(sink.vertices[0].pos, Float2(50, 60));
    EXPECT_EQ(sink.vertices[0].color, kRed);
    ExpectNear(sink.vertices[1].pos, {60, 60});
    ExpectNear(sink.vertices[6].pos, {50, 50});  // a quarter turn later: up on screen
    EXPECT_EQ(sink.vertices[20].color, kBlue);
    EXPECT_EQ((std::vector<uint16>(sink.indices.begin(), sink.indices.begin() + 3)), (std::vector<uint16>{101, 100, 102}));
    // The last triangle returns to the first rim point, 101, instead of using a repeated vertex.
    EXPECT_EQ((std::vector<uint16>(sink.indices.end() - 3, sink.indices.end())), (std::vector<uint16>{120, 100, 101}));

    EXPECT_EQ(BuildCircle(sink, {0, 0}, 10, kRed, kBlue, 2), 3 * 24);  // magnified: more segments
    // 61 segments are more than the 40 that the table holds.
    EXPECT_EQ(BuildCircle(sink, {0, 0}, 100, kRed, kBlue, 1), 3 * 61);  // computed, not from the table
    ExpectNear(sink.vertices[1].pos, {100, 0});
    EXPECT_TRUE(sink.indicesInRange());
}

// A zero radius is not refused. The count falls to its minimum of 6, and the caller gets 18
// indices for triangles without area.
TEST(BuildCircle, RadiusZeroStillHasSixSegmentsAtTheCentre) {
    VertexSink sink;
    ASSERT_EQ(BuildCircle(sink, {3, 4}, 0, kRed, kRed, 1), 18);
    ASSERT_EQ(sink.vertices.size(), 7u);
    for (const Vertex2D& v : sink.vertices) EXPECT_EQ(v.pos, Float2(3, 4));
}

TEST(BuildFrames, RingsCloseModuloTheVertexCount) {
    VertexSink sink;
    // Each step adds an outer vertex at an even index and an inner one at the odd index after it.
    // Sixteen steps give 32 vertices and 16 * 6 = 96 indices.
    ASSERT_EQ(BuildCircleFrame(sink, {0, 0}, 8, 2, kRed, kBlue, 1), 6 * 16);  // outer radius 10: 16
    ASSERT_EQ(sink.vertices.size(), 32u);
    ExpectNear(sink.vertices[0].pos, {10, 0});
    ExpectNear(sink.vertices[1].pos, {8, 0});
    EXPECT_EQ(sink.vertices[0].color, kBlue);
    EXPECT_EQ(sink.vertices[1].color, kRed);
    // The last segment wraps from the pair 30, 31 to the pair 0, 1, so the ring closes without
    // duplicate vertices.
    EXPECT_EQ((std::vector<uint16>(sink.indices.end() - 6, sink.indices.end())), (std::vector<uint16>{30, 31, 0, 0, 31, 1}));

    // The count comes from the longer half axis plus the thickness, 20 + 2 = 22. The thickness is
    // added outside the given axes.
    ASSERT_EQ(BuildEllipseFrame(sink, {0, 0}, 20, 5, 2, kRed, kBlue, 1), 6 * CalculateCircleFrameQuality(22));
    ExpectNear(sink.vertices[0].pos, {22, 0});
    ExpectNear(sink.vertices[1].pos, {20, 0});
    EXPECT_TRUE(sink.indicesInRange());

    ASSERT_EQ(BuildEllipse(sink, {0, 0}, 10, 4, kRed, kBlue, 1), 60);
    ExpectNear(sink.vertices[6].pos, {0, -4});
}

TEST(BuildArcAndPie, CountsAndDirection) {
    VertexSink sink;
    // Quarter turn, outer radius 100: 20 points.
    ASSERT_EQ(BuildCircleArc(sink, {0, 0}, 90, 0, kPi / 2, 10, kRed, kBlue, 1), 114);
    ASSERT_EQ(sink.vertices.size(), 40u);
    ExpectNear(sink.vertices[0].pos, {100, 0}, 1e-3f);   // direction start + angle: right
    ExpectNear(sink.vertices[1].pos, {90, 0}, 1e-3f);
    ExpectNear(sink.vertices[38].pos, {0, -100}, 1e-3f); // direction start: up
    EXPECT_EQ(sink.vertices[38].color, kBlue);
    EXPECT_EQ(sink.vertices[39].color, kRed);
    EXPECT_TRUE(sink.indicesInRange());

    // The counter is reset so that it covers only the calls below. An angle of 0 or NaN has to be
    // rejected before room is requested; NaN compares unequal to everything, so a plain test for
    // zero would let it through.
    sink.calls = 0;
    EXPECT_EQ(BuildCircleArc(sink, {0, 0}, 90, 0, 0, 10, kRed, 1), 0);
    EXPECT_EQ(BuildCirclePie(sink, {0, 0}, 90, 0, 0, kRed, kRed, 1), 0);
    EXPECT_EQ(BuildCircleArc(sink, {0, 0}, 90, 0, NAN, 10, kRed, 1), 0);
    EXPECT_EQ(sink.calls, 0);

    // More than a turn is clamped to one.
    EXPECT_EQ(BuildCircleArc(sink, {0, 0}, 90, 0, 10, 10, kRed, 1), 6 * 40 - 6);
    // An angle of 10 exceeds 2 pi, about 6.28, and is cut to one turn. With 40 points the last
    // outer vertex is 39 * 2 = 78, which then lies on the first.
    ExpectNear(sink.vertices[0].pos, sink.vertices[78].pos, 1e-3f);

    // A full pie: n points, the first and the last coincide, the fan is open.
    ASSERT_EQ(BuildCirclePie(sink, {5, 5}, 100, 1, 2 * kPi, kRed, kBlue, 1), 3 * 40 - 3);
    // The centre and 40 rim points. As the first and last rim points coincide, the 39 triangles
    // already cover the whole disc.
    ASSERT_EQ(sink.vertices.size(), 41u);
    ExpectNear(sink.vertices[1].pos, sink.vertices[40].pos, 1e-3f);
    EXPECT_EQ(sink.vertices[0].pos, Float2(5, 5));
}

TEST(BuildRects, CornersColoursAndFrame) {
    VertexSink sink;
    // Colours are given around the rectangle, but vertices are written row by row: top left, top
    // right, bottom left, bottom right. Vertex 2 therefore takes colour 3 and vertex 3 takes
    // colour 2.
    const Float4 colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};  // TL TR BR BL
    sink.base = 7;
    ASSERT_EQ(BuildRect(sink, {1, 2, 3, 4}, colors), 6);
    EXPECT_EQ(sink.vertices[2].pos, Float2(1, 4));
    EXPECT_EQ(sink.vertices[2].color, colors[3]);
    EXPECT_EQ(sink.vertices[3].color, colors[2]);
    EXPECT_EQ(sink.indices, (std::vector<uint16>{7, 8, 9, 9, 8, 10}));

    sink.base = 0;
    // The rectangle is the inner edge, and the thickness of 5 grows outwards, from 10 to 5 and
    // from 20 to 25. Even vertices are outer corners, odd ones inner corners.
    ASSERT_EQ(BuildRectFrame(sink, {10, 10, 20, 20}, 5, kRed, kBlue), 24);
    EXPECT_EQ(sink.vertices[0].pos, Float2(5, 5));
    EXPECT_EQ(sink.vertices[6].pos, Float2(25, 25));
    EXPECT_EQ(sink.vertices[7].pos, Float2(20, 20));
    EXPECT_EQ(sink.vertices[0].color, kBlue);
    EXPECT_EQ(sink.vertices[1].color, kRed);
    EXPECT_EQ(sink.indices, (std::vector<uint16>{0, 1, 2, 3, 2, 1, 0, 4, 1, 5, 1, 4, 5, 4, 7, 6, 7, 4, 3, 7, 2, 6, 2, 7}));

    const Float2 quad[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_EQ(BuildQuad(sink, quad, colors), 6);
    // The corners are passed in order around the quad, so the last two change places to fit the
    // index pattern used for rectangles.
    EXPECT_EQ(sink.vertices[2].pos, quad[3]);
    EXPECT_EQ(sink.vertices[2].color, colors[3]);
    const Float2 tri[3] = {{0, 0}, {1, 0}, {0, 1}};
    ASSERT_EQ(BuildTriangle(sink, tri, kRed), 3);
    EXPECT_EQ(sink.vertices[1].pos, tri[1]);
}

TEST(BuildRoundRect, CornerPointsAndVanishingSides) {
    VertexSink sink;
    // Points per corner for a radius of 25. The cases below all come down to this radius, so they
    // share one L.
    const uint16 L = CalculateRoundRectQuality(25);  // 11
    // r is the radius asked for, which the builder may reduce; vertices is the count expected
    // after that.
    struct Case {
        FloatRect rect;
        float r;
        size_t vertices;
    };
    // Where a straight side has no length, its two end points coincide and one is left out. Two
    // vanishing sides make 4 * 11 - 2 = 42 vertices, four make 40.
    const Case cases[] = {
        {{0, 0, 100, 50}, 25, 4u * L - 2},  // no vertical sides
        {{0, 0, 100, 50}, 60, 4u * L - 2},  // r limited to the half height
        {{0, 0, 50, 100}, 25, 4u * L - 2},  // no horizontal sides
        {{0, 0, 50, 50}, 25, 4u * L - 4},   // a circle
        {{0, 0, 100, 80}, 25, 4u * L},
    };
    for (const Case& c : cases) {
        const float w = c.rect.right - c.rect.left, h = c.rect.bottom - c.rect.top;
        // A convex outline of n points splits into n - 2 triangles, hence 3n - 6 indices: 126 for
        // the full 44 points.
        ASSERT_EQ(BuildRoundRect(sink, c.rect, w, h, c.r, kRed, 1), 3 * c.vertices - 6) << c.r;
        EXPECT_EQ(sink.vertices.size(), c.vertices);
        EXPECT_TRUE(sink.allPositionsWritten());
        EXPECT_TRUE(sink.indicesInRange());
    }
    // Starts at the right end of the top edge and runs clockwise on screen.
    BuildRoundRect(sink, {0, 0, 100, 80}, 100, 80, 25, kRed, 1);
    ExpectNear(sink.vertices[0].pos, {75, 0});
    ExpectNear(sink.vertices[L - 1].pos, {100, 25});
    // The second corner starts where the right edge ends, at 80 - 25 = 55.
    ExpectNear(sink.vertices[L].pos, {100, 55});
    ExpectNear(sink.vertices[4 * L - 1].pos, {25, 0});

    // No radius: three points per corner, all at the corner.
    ASSERT_EQ(BuildRoundRect(sink, {0, 0, 10, 20}, 10, 20, 0, kRed, 1), 30);
    // The minimum of 3 points per corner applies even at radius 0, so there are 12 vertices and 3
    // * 12 - 6 = 30 indices. Most of these triangles have no area.
    ASSERT_EQ(sink.vertices.size(), 12u);
    for (int i = 0; i < 3; ++i) ExpectNear(sink.vertices[i].pos, {10, 0});
    ExpectNear(sink.vertices[11].pos, {0, 0});
}

TEST(BuildTriangles, PolygonsMeshesAndIndexedVertices) {
    VertexSink sink;
    sink.base = 10;
    const Array<Float2> vertices{{0, 0}, {1, 0}, {0, 1}};
    const Array<uint16> indices{0, 1, 2};
    ASSERT_EQ(BuildPolygon(sink, vertices, indices, Float2{5, 6}, kRed), 3);
    EXPECT_EQ(sink.vertices[1].pos, Float2(6, 6));
    EXPECT_EQ(sink.indices, (std::vector<uint16>{10, 11, 12}));
    ASSERT_EQ(BuildPolygon(sink, vertices, indices, none, kRed), 3);
    EXPECT_EQ(sink.vertices[1].pos, Float2(1, 0));

    // A quarter turn clockwise on screen, then the translation.
    ASSERT_EQ(BuildPolygonTransformed(sink, vertices, indices, 1, 0, {100, 0}, kRed), 3);
    // The arguments 1 and 0 are the sine and cosine, in that order. (1, 0) turns to (0, 1) and (0,
    // 1) to (-1, 0), and only then is 100 added to x.
    EXPECT_EQ(sink.vertices[1].pos, Float2(100, 1));
    EXPECT_EQ(sink.vertices[2].pos, Float2(99, 0));

    Mesh2D mesh;
    mesh.vertices.resize(4, Vertex2D{{1, 2}, {3, 4}, kBlue});
    // Eight indices on purpose: two complete triangles and two left over, which must be dropped.
    mesh.indices = {0, 1, 2, 2, 1, 3, 0, 1};
    EXPECT_EQ(BuildMesh2D(sink, mesh, 0, 8), 6);
    EXPECT_EQ(sink.vertices.size(), 4u);
    EXPECT_EQ(sink.vertices[3].tex, Float2(3, 4));
    // The range starts at index 3 and its count is cut to the 5 that remain, then rounded down to
    // one triangle. Its indices 2, 1, 3 are shifted by the base of 10.
    EXPECT_EQ(BuildMesh2D(sink, mesh, 3, 100), 3);
    EXPECT_EQ(sink.indices, (std::vector<uint16>{12, 11, 13}));

    EXPECT_EQ(BuildIndexedVertices(sink, mesh.vertices.data(), 4, mesh.indices.data(), 7), 6);

    // Fewer than three indices, a start at the end of the list, empty arrays and a null pointer
    // must all be turned away before any room is requested.
    sink.calls = 0;
    EXPECT_EQ(BuildMesh2D(sink, mesh, 0, 2), 0);
    EXPECT_EQ(BuildMesh2D(sink, mesh, 8, 6), 0);
    EXPECT_EQ(BuildPolygon(sink, {}, indices, none, kRed), 0);
    EXPECT_EQ(BuildPolygon(sink, vertices, {}, none, kRed), 0);
    EXPECT_EQ(BuildIndexedVertices(sink, nullptr, 4, mesh.indices.data(), 6), 0);
    EXPECT_EQ(BuildIndexedVertices(sink, mesh.vertices.data(), 4, mesh.indices.data(), 2), 0);
    EXPECT_EQ(sink.calls, 0);
}

TEST(BuildTriangles, CountsOf65536OrMoreAreRefusedNotTruncated) {
    VertexSink sink;
    const Array<Float2> many(65536, Float2{0, 0});
    const Array<uint16> three{0, 1, 2};
    EXPECT_EQ(BuildPolygon(sink, many, three, none, kRed), 0);
    const Array<Float2> three_vertices(3, Float2{0, 0});
    // 65,538 is divisible by three, so rounding down to whole triangles does not change it and
    // only a check of the full count can refuse it.
    const Array<uint16> manyIndices(65538, 0);  // 65,536 would wrap to 0, 65,538 to 2
    EXPECT_EQ(BuildPolygon(sink, three_vertices, manyIndices, none, kRed), 0);
    // A particle takes 4 vertices and 6 indices. 16,384 of them need 65,536 vertices, one more
    // than 16-bit indices can address.
    Array<Particle2D> particles(16384);
    auto size = [](float, float, float) { return 1.0f; };
    auto color = [](const Float4&, float, float) { return Float4{1, 1, 1, 1}; };
    EXPECT_EQ(BuildTexturedParticles(sink, particles, size, color), 0);  // 65,536 vertices
    EXPECT_EQ(sink.calls, 0);
    // The largest number of particles that fits: one more would need 65,538 indices, above the
    // 65,535 that the return type can hold.
    particles.resize(10922);  // 65,532 indices
    EXPECT_EQ(BuildTexturedParticles(sink, particles, size, color), 65532);
}

TEST(BuildTextured, CoordinatesFollowTheUvRectangle) {
    VertexSink sink;
    const FloatRect uv{0.25f, 0.5f, 0.75f, 1};
    ASSERT_EQ(BuildTextureRegion(sink, {0, 0, 16, 16}, uv, kRed), 6);
    EXPECT_EQ(sink.vertices[0].tex, Float2(0.25f, 0.5f));
    EXPECT_EQ(sink.vertices[3].tex, Float2(0.75f, 1));
    EXPECT_EQ(sink.vertices[3].pos, Float2(16, 16));
    const Float4 colors[4] = {kRed, kRed, kBlue, kRed};
    ASSERT_EQ(BuildTextureRegion(sink, {0, 0, 16, 16}, uv, colors), 6);
    // As with plain rectangles, vertex 3 is the bottom right corner and takes colour 2.
    EXPECT_EQ(sink.vertices[3].color, kBlue);
    EXPECT_EQ(sink.vertices[2].tex, Float2(0.25f, 1));

    const Float2 quad[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_EQ(BuildTexturedQuad(sink, quad, uv, kRed), 6);
    EXPECT_EQ(sink.vertices[2].pos, quad[3]);
    EXPECT_EQ(sink.vertices[2].tex, Float2(0.25f, 1));

    // The first two numbers are the centre, the third is the radius. Forty segments give 120
    // indices, and a quarter turn is ten steps, so vertex 11 is the topmost rim point.
    ASSERT_EQ(BuildTexturedCircle(sink, Circle{10, 10, 100}, {0, 0, 1, 1}, kRed, 1), 120);
    EXPECT_EQ(sink.vertices[0].tex, Float2(0.5f, 0.5f));
    ExpectNear(sink.vertices[1].pos, {110, 10});
    ExpectNear(sink.vertices[1].tex, {1, 0.5f});
    ExpectNear(sink.vertices[11].tex, {0.5f, 0});  // a quarter turn: top of the texture
    EXPECT_EQ((std::vector<uint16>(sink.indices.end() - 3, sink.indices.end())), (std::vector<uint16>{40, 0, 1}));
}

TEST(BuildTextured, ParticlesAreRotatedSquares) {
    VertexSink sink;
    Array<Particle2D> particles(2);
    particles[0].pos = {10, 10};
    particles[0].sizeParameter = 4;
    particles[1].pos = {0, 0};
    particles[1].rotation = kPi / 2;
    particles[1].sizeParameter = 2;
    particles[1].a = 3;
    // The callback returns the full side length. The first particle gets 4 + 0 = 4 and reaches 2
    // to each side of its centre, from 8 to 12; the second gets 2 + 3 = 5.
    auto size = [](float s, float a, float) { return s + a; };
    auto color = [](const Float4&, float a, float) { return Float4{a, 0, 0, 1}; };
    sink.base = 4;
    ASSERT_EQ(BuildTexturedParticles(sink, particles, size, color), 12);
    ExpectNear(sink.vertices[0].pos, {8, 8});
    ExpectNear(sink.vertices[3].pos, {12, 12});
    EXPECT_EQ(sink.vertices[3].tex, Float2(1, 1));
    // The top left corner (-2.5, -2.5) turns clockwise on the screen to (2.5, -2.5).
    ExpectNear(sink.vertices[4].pos, {2.5f, -2.5f});  // size 5, rotated a quarter turn
    EXPECT_EQ(sink.vertices[4].color, Float4(3, 0, 0, 1));
    // The second particle starts four vertices after the base of 4, so its indices begin at 8.
    EXPECT_EQ((std::vector<uint16>(sink.indices.begin() + 6, sink.indices.end())), (std::vector<uint16>{8, 9, 10, 10, 9, 11}));
}

TEST(BuildShapes, RefusedRoomWritesNothingAndReturnsZero) {
    VertexSink sink;
    sink.refuse = true;
    const Float2 quad[4] = {};
    const Float2 tri[3] = {};
    EXPECT_EQ(BuildCircle(sink, {0, 0}, 5, kRed, kRed, 1), 0);
    EXPECT_EQ(BuildCircleFrame(sink, {0, 0}, 5, 1, kRed, kRed, 1), 0);
    EXPECT_EQ(BuildCircleArc(sink, {0, 0}, 5, 0, 1, 1, kRed, 1), 0);
    EXPECT_EQ(BuildCirclePie(sink, {0, 0}, 5, 0, 1, kRed, kRed, 1), 0);
    EXPECT_EQ(BuildEllipse(sink, {0, 0}, 5, 4, kRed, kRed, 1), 0);
    EXPECT_EQ(BuildRoundRect(sink, {0, 0, 10, 10}, 10, 10, 2, kRed, 1), 0);
    EXPECT_EQ(BuildRect(sink, {0, 0, 1, 1}, kRed), 0);
    EXPECT_EQ(BuildRectFrame(sink, {0, 0, 1, 1}, 1, kRed, kRed), 0);
    EXPECT_EQ(BuildQuad(sink, quad, kRed), 0);
    EXPECT_EQ(BuildTriangle(sink, tri, kRed), 0);
    EXPECT_EQ(BuildTextureRegion(sink, {0, 0, 1, 1}, {0, 0, 1, 1}, kRed), 0);
    EXPECT_EQ(BuildTexturedCircle(sink, Circle{1}, {0, 0, 1, 1}, kRed, 1), 0);
    // One request from each of the twelve builders above: a refusal is final and nobody asks again
    // with a smaller size.
    EXPECT_EQ(sink.calls, 12);
}

} // namespace vertex2d_builder_shapes_test
} // namespace hvn
