// Texture regions, their UV maths, and textured quads, circles and rounded rectangles as the
// recording renderer receives them.
#include <gtest/gtest.h>

#include <numbers>
#include <vector>

#include "framework/math/mesh2d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture_region.hpp"
#include "tests/framework/graphics/texture_engine.hpp"

namespace hvn {
namespace texture_region_test {

using Args = std::vector<float>;

class TextureRegionTest : public test::TextureEngine {
protected:
    // The recorded calls hold geometry and UVs but no pixels, so only the size of the texture
    // matters to these tests.
    Texture make(int32 w, int32 h) { return Texture(Image(size_t(w), size_t(h), Color(255))); }
};

TEST_F(TextureRegionTest, RegionsOfTheTexture) {
    const Texture t = make(100, 200);
    const TextureRegion r = t(10, 20, 30, 40);
    // uvRect holds edges, not a width and height: 10 / 100, 20 / 200, (10 + 30) / 100 and (20 +
    // 40) / 200.
    EXPECT_EQ(r.uvRect, (FloatRect{0.1f, 0.1f, 0.4f, 0.3f}));
    EXPECT_EQ(r.size, Float2(30, 40));
    EXPECT_EQ(t(RectF(10, 20, 30, 40)).uvRect, r.uvRect);

    const Texture u = make(64, 32);
    // The arguments are position and extent, so the right edge is 0.5 + 0.5 = 1 and the width 0.5
    // * 64 = 32 pixels.
    const TextureRegion right = u.uv(0.5, 0, 0.5, 1);
    EXPECT_EQ(right.uvRect, (FloatRect{0.5f, 0, 1, 1}));
    EXPECT_EQ(right.size, Float2(32, 32));
    EXPECT_EQ(u.uv(RectF(0.5, 0, 0.5, 1)).uvRect, right.uvRect);

    EXPECT_EQ(r.mirrored().mirrored().uvRect, r.uvRect);
    // Mirroring swaps the left and right edges and flipping swaps top and bottom. A reversed
    // rectangle is therefore valid, and code that reads uvRect must not assume left < right.
    EXPECT_EQ(r.mirrored().uvRect, (FloatRect{0.4f, 0.1f, 0.1f, 0.3f}));
    EXPECT_EQ(r.flipped().uvRect, (FloatRect{0.1f, 0.3f, 0.4f, 0.1f}));
    EXPECT_EQ(u.mirrored().uvRect, (FloatRect{1, 0, 0, 1}));
    EXPECT_EQ(u.flipped(false).uvRect, (FloatRect{0, 0, 1, 1}));
    EXPECT_EQ(u.repeated(2, 3).size, Float2(128, 96));
    // Pixels are divided by the texture size: 16 / 64 and 8 / 32.
    EXPECT_EQ(u.mapped(16, 8).uvRect, (FloatRect{0, 0, 0.25f, 0.25f}));
    EXPECT_EQ(u.scaled(0.5).size, Float2(32, 16));
}

TEST_F(TextureRegionTest, FittingAndResizing) {
    const Texture t = make(200, 50);
    // The smaller ratio wins: 100 / 200 = 0.5 against 100 / 50 = 2, giving 100 x 25.
    EXPECT_EQ(t.fitted(100, 100).size, Float2(100, 25));
    // With false the region is never enlarged; a box of 400 would otherwise double it.
    EXPECT_EQ(t.fitted(400, 400, false).size, Float2(200, 50));
    EXPECT_EQ(t.resized(100).size, Float2(100, 25));
    // On a region a single number sets both sides, whereas on a texture it sets the longer side
    // and keeps the proportions.
    EXPECT_EQ(TextureRegion(t).resized(100).size, Float2(100, 100));
    EXPECT_EQ(TextureRegion(t).fitted(Vec2(50, 50)).size, Float2(50, 12.5f));
}

TEST_F(TextureRegionTest, RotatedRegionsAndTheirQuads) {
    const Texture t = make(40, 20);
    const TexturedQuad quad = TextureRegion(t).rotated(0);
    EXPECT_EQ(quad.quad.p0, Vec2(0, 0));
    EXPECT_EQ(quad.quad.p1, Vec2(40, 0));
    EXPECT_EQ(quad.quad.p2, Vec2(40, 20));
    EXPECT_EQ(quad.quad.p3, Vec2(0, 20));
    EXPECT_EQ(quad.center, Float2(20, 10));
    // Moves the quad so that its centre (20, 10) lands on (100, 100), a shift of (80, 90) for each
    // corner.
    const Quad drawn = quad.drawAt(100, 100);
    EXPECT_EQ(drawn.p0, Vec2(80, 90));
    EXPECT_EQ(drawn.p2, Vec2(120, 110));
    const DrawCall call = takeCall();
    EXPECT_EQ(call.kind, DrawKind::TexturedQuad);
    EXPECT_EQ(call.state.texture, t.id());
    // Four corners, clockwise from the top left, then the UV edges and one colour.
    EXPECT_EQ(call.args, (Args{80, 90, 120, 90, 120, 110, 80, 110, 0, 0, 1, 1, 1, 1, 1, 1}));

    // A quarter turn clockwise on the y-down screen about the centre.
    const TexturedQuad turned = t.rotated(std::numbers::pi / 2);
    // Relative to the centre (20, 10) the corner is (-20, -10). The turn makes it (10, -20), and
    // adding the centre back gives (30, -10).
    EXPECT_NEAR(turned.quad.p0.x, 30, 1e-9);
    EXPECT_NEAR(turned.quad.p0.y, -10, 1e-9);
}

TEST_F(TextureRegionTest, ClippedRegionInterpolatesItsUVRect) {
    const Texture t = make(64, 64);
    const TextureRegion r(t, FloatRect{0, 0, 0.5f, 0.5f}, Float2(100, 100));
    // Half of the 100 units are cut away, so the left UV edge moves halfway from 0 to 0.5, which
    // is 0.25.
    EXPECT_EQ(r.drawClipped(0, 0, RectF(50, 0, 100, 100)), RectF(50, 0, 50, 100));
    EXPECT_EQ(takeCall().args, (Args{50, 0, 100, 100, 0.25f, 0, 0.5f, 0.5f, 1, 1, 1, 1}));
    EXPECT_EQ(r.drawClipped(0, 0, RectF(200, 0, 10, 10)), RectF(200, 0, 0, 0));
    EXPECT_TRUE(renderer().pending().empty());
    EXPECT_EQ(r.drawAt(50, 50), RectF(0, 0, 100, 100));
    EXPECT_EQ(takeCall().args, (Args{0, 0, 100, 100, 0, 0, 0.5f, 0.5f, 1, 1, 1, 1}));
}

TEST_F(TextureRegionTest, ShapesTakeTheRegionsTexture) {
    const Texture t = make(32, 32);
    const TextureRegion r = t(0, 0, 16, 16);
    Rect(10, 20, 30, 40)(r).draw(ColorF(1, 0, 0, 1));
    EXPECT_EQ(takeCall().args, (Args{10, 20, 40, 20, 40, 60, 10, 60, 0, 0, 0.5f, 0.5f, 1, 0, 0, 1}));
    // The position given to draw() replaces the circle's centre, while its radius of 7 stays.
    EXPECT_EQ(Circle(5, 6, 7)(r).draw(1, 2), Circle(1, 2, 7));
    const DrawCall circle = takeCall();
    EXPECT_EQ(circle.kind, DrawKind::TexturedCircle);
    // Centre and radius, then the UV edges, then the colour.
    EXPECT_EQ(circle.args, (Args{1, 2, 7, 0, 0, 0.5f, 0.5f, 1, 1, 1, 1}));
}

TEST_F(TextureRegionTest, RoundedRectVertexCountsFollowTheRadiusAndScale) {
    struct Case {
        RoundRect rect;
        float scale;
        size_t vertices;
    };
    // Four arcs of n points give 4n vertices, where n grows with radius times scale. The radius is
    // limited to half the shorter side, and where it uses up a whole edge, two arcs share a point:
    // 4 * 10 - 2 = 38 for the first case and 4 * 10 - 4 = 36 for the circle.
    const Case cases[] = {
        {RoundRect(0, 0, 100, 40, 50), 1.0f, 38},  // r 20, n 10, no straight vertical edges
        {RoundRect(0, 0, 100, 40, 5), 1.0f, 20},   // n 5
        {RoundRect(0, 0, 100, 40, 1), 1.0f, 12},   // n 3
        {RoundRect(0, 0, 100, 40, 5), 3.0f, 36},   // s 15: n 9
        {RoundRect(0, 0, 40, 40, 30), 1.0f, 36},   // a circle: both edges vanish, n 10
    };
    const Texture t = make(8, 8);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        renderer().setMaxScaling(c.scale);
        c.rect(TextureRegion(t)).draw();
        const DrawCall call = takeCall();
        ASSERT_EQ(call.kind, DrawKind::TexturedMesh);
        EXPECT_EQ(size_t(call.args[0]), c.vertices);
        // An outline of v vertices with none in the middle splits into v - 2 triangles: 38
        // vertices give 36 triangles and 108 indices.
        EXPECT_EQ(call.indices.size(), 3 * (c.vertices - 2));
    }
    // The first vertex is the top of the top-right arc; texture coordinates follow the position.
    const Mesh2D mesh = BuildTexturedRoundRectMesh(RoundRect(0, 0, 100, 40, 50), FloatRect{0, 0, 1, 1}, Float4(1, 1, 1, 1), 1.0f);
    // The radius of 50 is cut to 20, so the arc starts at x = 100 - 20 = 80, and u is 80 / 100.
    EXPECT_EQ(mesh.vertices[0].pos, Float2(80, 0));
    EXPECT_EQ(mesh.vertices[0].tex, Float2(0.8f, 0));
}

} // namespace texture_region_test
}  // namespace hvn
