// Soft-shadow meshes and their drawing through the recording renderer.
#include <gtest/gtest.h>

#include "framework/math/shadow_mesh.hpp"
#include "tests/framework/math/recording_engine.hpp"

namespace hvn {
namespace shadow_test {

using detail::CircleShadowMesh;
using detail::RectShadowMesh;
using detail::RoundRectShadowMesh;

const ColorF Shadow(0.0, 0.5);

TEST(ShadowMesh, RectangleNineSlice) {
    // Half the blur goes outwards and half inwards, so a blur of 10 puts grid lines at -5 and 5
    // around the left edge. The 4 x 4 vertices enclose 9 cells of two triangles each, hence 54
    // indices.
    const Mesh2D mesh = RectShadowMesh(RectF(0, 0, 100, 50), Vec2(0, 0), 10, 0, Shadow);
    ASSERT_EQ(mesh.vertices.size(), 16u);
    ASSERT_EQ(mesh.indices.size(), 54u);
    const float cols[4] = {-5, 5, 95, 105};
    const float rows[4] = {-5, 5, 45, 55};
    // The middle coordinate is repeated, so the centre cell samples one texture point however
    // large it is, and only the border cells run through the gradient.
    const float uv[4] = {0, 0.5f, 0.5f, 1};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const Vertex2D& v = mesh.vertices[4 * r + c];
            EXPECT_EQ(v.pos, Float2(cols[c], rows[r]));
            EXPECT_EQ(v.tex, Float2(uv[c], uv[r]));
            EXPECT_EQ(v.color, Shadow.toFloat4());
        }
    }
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces. A row holds 4 vertices, so vertex 4 lies directly below vertex 0.
    EXPECT_EQ((Array<uint16>(mesh.indices.begin(), mesh.indices.begin() + 6)), (Array<uint16>{0, 1, 4, 4, 1, 5}));
    // A wide blur: the corner limited to half the grown box's height.
    const Mesh2D wide = RectShadowMesh(RectF(0, 0, 100, 50), Vec2(0, 0), 200, 0, Shadow);
    // The box grows by 100 on each side to 300 x 250. A corner as wide as the blur would be 200,
    // but it stops at 125, so the inner grid line is at -100 + 125 = 25.
    EXPECT_EQ(wide.vertices[0].pos, Float2(-100, -100));
    EXPECT_EQ(wide.vertices[1].pos, Float2(25, -100));
    EXPECT_EQ(wide.vertices[15].pos, Float2(200, 150));
}

TEST(ShadowMesh, Circle) {
    const Mesh2D mesh = CircleShadowMesh(Circle(0, 0, 10), Vec2(0, 0), 4, 0, Shadow);
    // Twenty outer points come first, then twenty inner ones, then the centre. The ring uses 20 *
    // 6 indices and the inner fan 20 * 3, which makes 180.
    ASSERT_EQ(mesh.vertices.size(), 41u);
    ASSERT_EQ(mesh.indices.size(), 180u);
    EXPECT_NEAR(mesh.vertices[0].pos.x, 12, 1e-5);
    EXPECT_NEAR(mesh.vertices[20].pos.x, 8, 1e-5);
    EXPECT_EQ(mesh.vertices[0].tex, Float2(0.5f, 0));
    EXPECT_EQ(mesh.vertices[20].tex, Float2(0.5f, 0.5f));
    EXPECT_EQ(mesh.vertices[40].pos, Float2(0, 0));
    // Counter-clockwise on screen from the right: the second point lies above.
    EXPECT_LT(mesh.vertices[1].pos.y, 0);
    // The blur limited to twice the radius: outer radius 4, inner 0.
    const Mesh2D small = CircleShadowMesh(Circle(0, 0, 2), Vec2(0, 0), 10, 0, Shadow);
    EXPECT_NEAR(small.vertices[0].pos.x, 4, 1e-6);
    // Taking off the centre and halving gives the ring length, which is also the index of the
    // first inner vertex, so the test does not fix a point count for small circles.
    const std::size_t n = (small.vertices.size() - 1) / 2;
    EXPECT_NEAR(small.vertices[n].pos.x, 0, 1e-6);
}

TEST(ShadowMesh, RoundedRectangle) {
    const Mesh2D mesh = RoundRectShadowMesh(RoundRect(0, 0, 100, 50, 10), Vec2(0, 0), 4, 0, Shadow, 1.0);
    // Four corner centres come before two rings of 32 points. The 102 triangles fit 64 between the
    // rings, 28 in the corner fans, 8 along the sides and 2 in the middle.
    ASSERT_EQ(mesh.vertices.size(), 68u);
    ASSERT_EQ(mesh.indices.size(), 306u);
    EXPECT_EQ(mesh.vertices[0].pos, Float2(90, 10));
    EXPECT_EQ(mesh.vertices[1].pos, Float2(90, 40));
    EXPECT_EQ(mesh.vertices[2].pos, Float2(10, 40));
    EXPECT_EQ(mesh.vertices[3].pos, Float2(10, 10));
    // Inner ring radius 8 from the top of the top-right arc, outer ring radius 12.
    EXPECT_NEAR(mesh.vertices[4].pos.y, 2, 1e-5);
    EXPECT_NEAR(mesh.vertices[4 + 32].pos.y, -2, 1e-5);
    EXPECT_EQ(mesh.vertices[4 + 32].tex, Float2(0.5f, 0));
    for (uint16 index : mesh.indices) EXPECT_LT(index, mesh.vertices.size());
}

using ShadowDraw = RecordingEngine;

TEST_F(ShadowDraw, OneTexturedMeshPerShadow) {
    RectF(0, 0, 100, 50).drawShadow({0, 0}, 10);
    Rect(0, 0, 100, 50).drawShadow({0, 0}, 10);
    Circle(0, 0, 10).drawShadow({0, 0}, 4);
    RoundRect(0, 0, 100, 50, 10).drawShadow({0, 0}, 4);
    const auto& calls = renderer().pending();
    ASSERT_EQ(calls.size(), 4u);
    for (const DrawCall& call : calls) {
        EXPECT_EQ(call.kind, DrawKind::Sprite);
        EXPECT_EQ(call.args[0], 0.0f);  // the box-shadow texture
        EXPECT_EQ(call.args.back(), static_cast<float>(call.indices.size()));
    }
    EXPECT_EQ(calls[0], calls[1]);
    EXPECT_EQ(calls[3].indices.size(), 306u);

    // Records pile up until cleared, so without this the four shadows above would hide whether a
    // negative blur draws nothing.
    renderer().clearRecords();
    RectF(0, 0, 1, 1).drawShadow({0, 0}, -1);
    Circle(1).drawShadow({0, 0}, -1);
    RoundRect(0, 0, 1, 1, 1).drawShadow({0, 0}, -1);
    EXPECT_TRUE(renderer().pending().empty());

    // A new mesh starts with transparent black vertices. Drawn without a texture it records -1
    // where the shadows record 0.
    Mesh2D mesh(3, 3);
    EXPECT_EQ(mesh.vertices[2].color, Float4(0, 0, 0, 0));
    mesh.draw();
    ASSERT_EQ(renderer().pending().size(), 1u);
    EXPECT_EQ(renderer().pending()[0].args[0], -1.0f);
}

} // namespace shadow_test
} // namespace hvn
