#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "framework/graphics/vertex2d_builder.hpp"
#include "tests/framework/graphics/vertex_sink.hpp"

namespace hvn {
namespace vertex2d_builder_lines_test {

using namespace Vertex2DBuilder;
using test::ExpectNear;
using test::kBlue;
using test::kRed;
using test::VertexSink;

constexpr Float4 kTwo[2] = {kRed, kBlue};
constexpr float kPi = std::numbers::pi_v<float>;

// An angle names the direction (sin, -cos), clockwise from straight up.
void ExpectDirection(float angle, const Float2& direction) {
    ExpectNear({std::sin(angle), -std::cos(angle)}, direction, 1e-6f);
}

struct Bounds {
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
};
Bounds BoundsOf(const std::vector<Vertex2D>& vertices) {
    Bounds b;
    for (const Vertex2D& v : vertices) {
        b.left = std::min(b.left, v.pos.x);
        b.right = std::max(b.right, v.pos.x);
        b.top = std::min(b.top, v.pos.y);
        b.bottom = std::max(b.bottom, v.pos.y);
    }
    return b;
}

TEST(SingleLines, GeometryOfEachCapStyle) {
    VertexSink sink;
    ASSERT_EQ(BuildLine(sink, {0, 0}, {10, 0}, 2, kTwo), 6);
    EXPECT_EQ(sink.vertices[0].pos, Float2(0, 1));
    EXPECT_EQ(sink.vertices[1].pos, Float2(0, -1));
    EXPECT_EQ(sink.vertices[3].pos, Float2(10, -1));
    EXPECT_EQ(sink.vertices[1].color, kRed);
    EXPECT_EQ(sink.vertices[2].color, kBlue);
    EXPECT_EQ(sink.indices, (std::vector<uint16>{0, 1, 2, 2, 1, 3}));

    ASSERT_EQ(BuildSquareCapLine(sink, {0, 0}, {10, 0}, 2, kTwo), 6);
    const Bounds b = BoundsOf(sink.vertices);
    EXPECT_EQ(b.left, -1);
    EXPECT_EQ(b.right, 11);
    EXPECT_EQ(b.top, -1);
    EXPECT_EQ(b.bottom, 1);

    // The body of a round-capped line is the plain line; the angle names the begin cap's start.
    float angle = 42;
    ASSERT_EQ(BuildRoundCapLineBody(sink, {0, 0}, {10, 0}, 2, kTwo, angle), 6);
    EXPECT_EQ(sink.vertices[0].pos, Float2(0, 1));
    ExpectDirection(angle, {0, 1});  // the left normal: the half disc runs down, left, up
    ASSERT_EQ(BuildRoundCapLineBody(sink, {0, 0}, {0, 10}, 2, kTwo, angle), 6);
    ExpectDirection(angle, {-1, 0});
}

TEST(SingleLines, NothingForThinOrDirectionlessLines) {
    VertexSink sink;
    float angle = 42;
    for (float thickness : {0.0f, -1.0f}) {
        EXPECT_EQ(BuildLine(sink, {0, 0}, {10, 0}, thickness, kTwo), 0);
        EXPECT_EQ(BuildSquareCapLine(sink, {0, 0}, {10, 0}, thickness, kTwo), 0);
        EXPECT_EQ(BuildRoundCapLineBody(sink, {0, 0}, {10, 0}, thickness, kTwo, angle), 0);
        EXPECT_EQ(BuildSquareDotLine(sink, {0, 0}, {10, 0}, thickness, kTwo, 0, 1), 0);
        EXPECT_EQ(BuildRoundDotLine(sink, {0, 0}, {10, 0}, thickness, kTwo, 0, false), 0);
    }
    EXPECT_EQ(BuildLine(sink, {3, 3}, {3, 3}, 2, kTwo), 0);
    EXPECT_EQ(BuildSquareCapLine(sink, {3, 3}, {3, 3}, 2, kTwo), 0);
    EXPECT_EQ(sink.calls, 0);
    EXPECT_EQ(angle, 42);
}

TEST(SingleLines, DotCoordinates) {
    VertexSink sink;
    // Square dots: u from 3 (offset 0) along the length in thicknesses; v = 1 / (thickness scale).
    ASSERT_EQ(BuildSquareDotLine(sink, {0, 0}, {10, 0}, 2, kTwo, 0, 1), 6);
    EXPECT_EQ(sink.vertices[0].tex, Float2(3, 0.5f));
    EXPECT_EQ(sink.vertices[1].tex, Float2(3, 0.5f));
    EXPECT_EQ(sink.vertices[3].tex, Float2(8, 0.5f));
    EXPECT_EQ(sink.vertices[3].pos, Float2(11, -1));
    ASSERT_EQ(BuildSquareDotLine(sink, {0, 0}, {10, 0}, 2, kTwo, 3, 0.25f), 6);
    EXPECT_EQ(sink.vertices[0].tex, Float2(1.5f, 1));  // k = 0.5

    // Round dots: u from 2 (offset 0), v across from 1 to -1.
    ASSERT_EQ(BuildRoundDotLine(sink, {0, 0}, {10, 0}, 2, kTwo, 0, false), 6);
    EXPECT_EQ(sink.vertices[0].tex, Float2(2, 1));
    EXPECT_EQ(sink.vertices[1].tex, Float2(2, -1));
    EXPECT_EQ(sink.vertices[2].tex, Float2(7, 1));
    ASSERT_EQ(BuildRoundDotLine(sink, {0, 0}, {10, 0}, 2, kTwo, 1, false), 6);
    EXPECT_EQ(sink.vertices[0].tex.x, 1.5f);  // k = 0.25
    // Aligned: u0 = 0.5 and the length rounded so that a dot ends it (5 -> 7, 4 -> 5).
    ASSERT_EQ(BuildRoundDotLine(sink, {0, 0}, {10, 0}, 2, kTwo, 1, true), 6);
    EXPECT_EQ(sink.vertices[0].tex, Float2(0.5f, 1));
    EXPECT_EQ(sink.vertices[3].tex, Float2(7.5f, -1));
    ASSERT_EQ(BuildRoundDotLine(sink, {0, 0}, {8, 0}, 2, kTwo, 0, true), 6);
    EXPECT_EQ(sink.vertices[2].tex.x, 5.5f);
}

TEST(LineStrings, StraightStringMitresAndOffset) {
    VertexSink sink;
    LineStringScratch scratch;
    const Vec2 points[3] = {{0, 0}, {10, 0}, {10, 10}};
    float startAngle = 0, endAngle = 0;
    ASSERT_EQ(BuildLineString(sink, scratch, points, 3, Float2{100, 0}, 2, false, kRed, 1, startAngle, endAngle), 12);
    ASSERT_EQ(sink.vertices.size(), 6u);
    ExpectNear(sink.vertices[0].pos, {100, 1});
    ExpectNear(sink.vertices[1].pos, {100, -1});
    ExpectNear(sink.vertices[2].pos, {109, 1});   // inside of the right-angle corner
    ExpectNear(sink.vertices[3].pos, {111, -1});  // mitre tip outside
    ExpectNear(sink.vertices[4].pos, {109, 10});
    ExpectNear(sink.vertices[5].pos, {111, 10});
    ExpectDirection(startAngle, {0, 1});
    ExpectDirection(endAngle, {1, 0});  // the end cap runs from right through down to left
    EXPECT_EQ(sink.indices, (std::vector<uint16>{0, 1, 2, 2, 1, 3, 2, 3, 4, 4, 3, 5}));
}

TEST(LineStrings, NearDuplicatePointsAreDropped) {
    VertexSink sink;
    LineStringScratch scratch;
    float a = 0, b = 0;
    const Vec2 close[2] = {{0, 0}, {0.09, 0}};  // closer than sqrt(0.01)
    EXPECT_EQ(BuildLineString(sink, scratch, close, 2, none, 2, false, kRed, 1, a, b), 0);
    EXPECT_EQ(BuildCappedLineString(sink, scratch, close, 2, none, 2, false, kRed, false, 1), 0);
    EXPECT_EQ(BuildDottedLineString(sink, scratch, close, 2, none, 2, kRed, false, true, 0, false, 1), 0);
    EXPECT_EQ(sink.calls, 0);
    // At scale 100 the limit is sqrt(0.0001) = 0.01.
    EXPECT_EQ(BuildLineString(sink, scratch, close, 2, none, 2, false, kRed, 100, a, b), 6);

    const Vec2 repeated[4] = {{0, 0}, {10, 0}, {10, 0.05}, {20, 0}};
    EXPECT_EQ(BuildLineString(sink, scratch, repeated, 4, none, 2, false, kRed, 1, a, b), 12);  // 3 joints
    EXPECT_EQ(BuildLineString(sink, scratch, repeated, 1, none, 2, false, kRed, 1, a, b), 0);
    EXPECT_EQ(BuildLineString(sink, scratch, nullptr, 4, none, 2, false, kRed, 1, a, b), 0);
    EXPECT_EQ(BuildLineString(sink, scratch, repeated, 4, none, 0, false, kRed, 1, a, b), 0);
}

// Steps each shorter than sqrt(tau) that come back to a kept point: measured only against the
// input point before, the point would be kept twice, a segment without direction whose normals
// are NaN. Every builder draws the string as if the detour were not there.
TEST(LineStrings, ReturnToAKeptPointAddsNoSegment) {
    VertexSink sink;
    LineStringScratch scratch;
    float a = 0, b = 0;
    const Vec2 detour[5] = {{0, 0}, {0.08, 0}, {0.16, 0}, {0, 0}, {10, 0}};
    const Vec2 straight[2] = {{0, 0}, {10, 0}};
    const Float2 detourF[6] = {{0, 0}, {0.08f, 0}, {0.16f, 0}, {0, 0}, {10, 0}, {0, 10}};
    const auto build = [&](const Vec2* points, uint16 count, int which) -> uint16 {
        switch (which) {
        case 0: return BuildLineString(sink, scratch, points, count, none, 2, false, kRed, 1, a, b);
        case 1: return BuildCappedLineString(sink, scratch, points, count, none, 2, false, kRed, false, 1);
        case 2: return BuildCappedLineString(sink, scratch, points, count, none, 2, false, kRed, true, 1);
        default: return BuildDottedLineString(sink, scratch, points, count, none, 2, kRed, false, true, 0, false, 1);
        }
    };
    for (int which = 0; which < 4; ++which) {
        const uint16 expected = build(straight, 2, which);
        const std::vector<Vertex2D> straightVertices = sink.vertices;
        EXPECT_EQ(build(detour, 5, which), expected) << "builder " << which;
        ASSERT_EQ(sink.vertices.size(), straightVertices.size()) << "builder " << which;
        for (size_t i = 0; i < sink.vertices.size(); ++i) {
            EXPECT_TRUE(std::isfinite(sink.vertices[i].pos.x) && std::isfinite(sink.vertices[i].pos.y))
                << "builder " << which << " vertex " << i;
            ExpectNear(sink.vertices[i].pos, straightVertices[i].pos);
        }
        EXPECT_EQ(build(detour, 4, which), 0) << "only one point is left";
    }
    ASSERT_GT(BuildPolygonFrame(sink, scratch, detourF, 6, 2, kRed, 1), 0);
    for (const Vertex2D& v : sink.vertices) EXPECT_TRUE(std::isfinite(v.pos.x) && std::isfinite(v.pos.y));
}

TEST(LineStrings, HairpinCornersGetOneExtraJointUnlessInner) {
    VertexSink sink;
    LineStringScratch scratch;
    float a = 0, b = 0;
    const Vec2 hairpin[3] = {{0, 0}, {10, 0}, {0, 1}};
    ASSERT_EQ(BuildLineString(sink, scratch, hairpin, 3, none, 2, false, kRed, 1, a, b), 18);
    EXPECT_EQ(sink.vertices.size(), 8u);
    EXPECT_EQ(scratch.joints.size(), 4u);
    // The extra joint lies tau = 0.01 from the corner along the mean direction.
    const Float2 extra = scratch.joints[2];
    EXPECT_NEAR(std::hypot(extra.x - 10, extra.y), 0.01f, 1e-5f);
    ASSERT_EQ(BuildLineString(sink, scratch, hairpin, 3, none, 2, true, kRed, 1, a, b), 12);
    EXPECT_EQ(sink.vertices.size(), 6u);
    // A corner of 90 degrees is not sharp.
    const Vec2 corner[3] = {{0, 0}, {10, 0}, {10, 10}};
    EXPECT_EQ(BuildCappedLineString(sink, scratch, corner, 3, none, 2, false, kRed, false, 1), 12);
    // Folding exactly back: the mean direction is not a number, the extra point steps aside.
    const Vec2 back[3] = {{0, 0}, {10, 0}, {0, 0}};
    ASSERT_EQ(BuildCappedLineString(sink, scratch, back, 3, none, 2, false, kRed, false, 1), 18);
    ExpectNear(scratch.joints[2], {10, 0.001f}, 1e-6f);
}

TEST(LineStrings, CappedOpenAndClosed) {
    VertexSink sink;
    LineStringScratch scratch;
    const Vec2 square[5] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    // Open: square ends reach past the first and the last point.
    ASSERT_EQ(BuildCappedLineString(sink, scratch, square, 4, none, 2, false, kRed, false, 1), 18);
    ExpectNear(sink.vertices[0].pos, {-1, 1});
    ExpectNear(sink.vertices[1].pos, {-1, -1});
    ExpectNear(sink.vertices[6].pos, {-1, 10 - 1});
    ExpectNear(sink.vertices[7].pos, {-1, 10 + 1});

    // Closed with the first point repeated: no zero-length closing segment, four mitred corners.
    ASSERT_EQ(BuildCappedLineString(sink, scratch, square, 5, none, 2, false, kRed, true, 1), 24);
    ASSERT_EQ(sink.vertices.size(), 8u);
    ExpectNear(sink.vertices[0].pos, {1, 1});
    ExpectNear(sink.vertices[1].pos, {-1, -1});
    ExpectNear(sink.vertices[3].pos, {11, -1});
    EXPECT_EQ((std::vector<uint16>(sink.indices.end() - 6, sink.indices.end())), (std::vector<uint16>{6, 7, 0, 0, 7, 1}));

    // The polygon frame is the same closed string, from Float2 points.
    const Float2 frame[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<Vertex2D> closed = sink.vertices;
    ASSERT_EQ(BuildPolygonFrame(sink, scratch, frame, 4, 2, kRed, 1), 24);
    for (size_t i = 0; i < closed.size(); ++i) ExpectNear(sink.vertices[i].pos, closed[i].pos);
    EXPECT_EQ(BuildPolygonFrame(sink, scratch, frame, 1, 2, kRed, 1), 0);
}

TEST(LineStrings, ClosedFigureSplitsASharpFirstCorner) {
    VertexSink sink;
    LineStringScratch scratch;
    // A thin spike whose sharp corner is the first point.
    const Float2 spike[3] = {{0, 0}, {20, 1}, {20, -1}};
    ASSERT_EQ(BuildPolygonFrame(sink, scratch, spike, 3, 1, kRed, 1), 6 * 4);
    ASSERT_EQ(scratch.joints.size(), 4u);
    // Last in the list; stepped against the mean direction (0, 1), unlike an interior corner.
    ExpectNear(scratch.joints[3], {0, -0.01f}, 1e-6f);
    EXPECT_TRUE(sink.allPositionsWritten());
}

TEST(LineStrings, DottedCountsAndCoordinates) {
    VertexSink sink;
    LineStringScratch scratch;
    const Vec2 points[3] = {{0, 0}, {10, 0}, {10, 10}};
    ASSERT_EQ(BuildDottedLineString(sink, scratch, points, 3, none, 2, kRed, false, true, 0, false, 1), 12);
    EXPECT_EQ(sink.vertices.size(), 8u);
    // Square dots: u grows by the distance between pair starts over the thickness.
    EXPECT_EQ(sink.vertices[0].tex, Float2(3, 0.5f));
    EXPECT_EQ(sink.vertices[2].tex, Float2(3 + 6, 0.5f));   // (-1, 1) to (11, 1)
    EXPECT_NEAR(sink.vertices[4].tex.x, 9 + std::hypot(2.0f, 2.0f) / 2, 1e-5f);  // (11, 1) to (9, -1)
    EXPECT_EQ(sink.vertices[4].pos, Float2(9, -1));
    EXPECT_EQ((std::vector<uint16>(sink.indices.begin() + 6, sink.indices.end())), (std::vector<uint16>{4, 5, 6, 6, 5, 7}));

    ASSERT_EQ(BuildDottedLineString(sink, scratch, points, 3, Float2{1, 1}, 2, kRed, true, false, 0, false, 1), 18);
    EXPECT_EQ(sink.vertices.size(), 12u);
    EXPECT_EQ(sink.vertices[0].pos, Float2(0, 2));
    EXPECT_EQ(sink.vertices[0].tex, Float2(2.5f, 1));  // round dots: u0 2 plus a half
    EXPECT_EQ(sink.vertices[1].tex, Float2(2.5f, -1));
    EXPECT_EQ(sink.vertices[2].tex, Float2(8.5f, 1));

    // Aligned round dots: every pair start rounded so that a dot ends there.
    ASSERT_EQ(BuildDottedLineString(sink, scratch, points, 3, none, 2, kRed, false, false, 0, true, 1), 12);
    EXPECT_EQ(sink.vertices[0].tex.x, 0.5f);
    EXPECT_EQ(sink.vertices[2].tex.x, 11.5f);  // align(3 + 6) = 11
}

TEST(LineStrings, TooManyJointsAreRefusedAndScratchIsReused) {
    VertexSink sink;
    LineStringScratch scratch;
    std::vector<Float2> ring(40000);
    for (size_t i = 0; i < ring.size(); ++i) {
        const float angle = 2 * kPi * i / ring.size();
        ring[i] = {1000 * std::cos(angle), 1000 * std::sin(angle)};
    }
    EXPECT_EQ(BuildPolygonFrame(sink, scratch, ring.data(), ring.size(), 1, kRed, 1), 0);  // 80,000 vertices
    EXPECT_EQ(sink.calls, 0);

    std::vector<Vec2> zigzag(300);
    for (size_t i = 0; i < zigzag.size(); ++i) zigzag[i] = {double(i), double(i % 2) * 5};
    ASSERT_GT(BuildCappedLineString(sink, scratch, zigzag.data(), uint16(zigzag.size()), none, 1, false, kRed, true, 1), 0);
    const Float2* points = scratch.points.data();
    const Float2* joints = scratch.joints.data();
    for (int frame = 0; frame < 3; ++frame)
        BuildCappedLineString(sink, scratch, zigzag.data(), uint16(zigzag.size()), none, 1, false, kRed, true, 1);
    EXPECT_EQ(scratch.points.data(), points);
    EXPECT_EQ(scratch.joints.data(), joints);
}

TEST(LineStrings, RefusedRoomWritesNothing) {
    VertexSink sink;
    sink.refuse = true;
    LineStringScratch scratch;
    const Vec2 points[3] = {{0, 0}, {10, 0}, {10, 10}};
    float a = 42, b = 42;
    EXPECT_EQ(BuildLineString(sink, scratch, points, 3, none, 2, false, kRed, 1, a, b), 0);
    EXPECT_EQ(a, 42);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(BuildCappedLineString(sink, scratch, points, 3, none, 2, false, kRed, true, 1), 0);
    EXPECT_EQ(BuildDottedLineString(sink, scratch, points, 3, none, 2, kRed, true, false, 0, true, 1), 0);
    float angle = 42;
    EXPECT_EQ(BuildRoundCapLineBody(sink, {0, 0}, {1, 0}, 1, kTwo, angle), 0);
    EXPECT_EQ(angle, 42);
    EXPECT_EQ(sink.calls, 4);
}

} // namespace vertex2d_builder_lines_test
} // namespace hvn
