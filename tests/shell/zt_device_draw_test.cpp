// The shell device's drawing on the recording renderer: the runtime's primitives, blend kinds,
// samplers, screen targets and the CRT passes.
#include <gtest/gtest.h>

#include <vector>

#include "QD/qd_project.hpp"
#include "QD/qd_texture.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/media/image_format.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/shell/fake_input.hpp"
#include "tests/support/black_png.hpp"
#include "tests/support/scoped_memory_limit.hpp"

namespace zt_device_draw_test {

using hvn::DrawKind;
using hvn::Float4;

// Colours are packed as 0xAARRGGBB. offset, the add colour, is not set here, so a test that
// depends on it assigns it after the call.
ZT_VERTEX Vertex(float x, float y, std::uint32_t mul, float u = 0, float v = 0) {
    ZT_VERTEX vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.mul = mul;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// Vertices i at (i, 10 i) in the colour.
std::vector<ZT_VERTEX> Numbered(std::size_t count, std::uint32_t mul) {
    std::vector<ZT_VERTEX> v;
    for (std::size_t i = 0; i < count; ++i) {
        // x carries the index, so a recorded position tells which vertex it came from, and y at
        // ten times x would expose swapped axes. The one texture coordinate, (0.5, 0.25), is exact
        // in a float, so it can be compared with ==.
        v.push_back(Vertex(static_cast<float>(i), 10.0f * static_cast<float>(i), mul, 0.5f, 0.25f));
    }
    return v;
}

// The corner positions of a recorded quad: vertex indices under Numbered.
std::vector<int> QuadCorners(const hvn::DrawCall& call) {
    std::vector<int> corners;
    for (int i = 0; i < 4; ++i) {
        // A recorded quad starts with four x, y pairs, so entries 0, 2, 4 and 6 are the x values.
        // The cast back to int is exact for these small whole numbers.
        corners.push_back(static_cast<int>(call.args[static_cast<std::size_t>(2 * i)]));
    }
    return corners;
}

// Members are destroyed in reverse order, so the device and the sink drop their texture handles
// while the engine still exists. The device is built from the three members above it and has to
// stay below them.
struct DrawFixture : ::testing::Test {
    hvn::test::TestEngine engine; // texture handles need an engine
    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};

    // Untextured quads and lines land here, while textured draws and the CRT passes' meshes go to
    // sink.meshes. Tests check both to show which route a call took.
    const std::vector<hvn::DrawCall>& Calls() const { return sink.renderer.pending(); }
};

// The count is in triangles: a strip of n carries n + 2 vertices, a list 3n, and two triangles
// make a quad. Quad q starts at vertex 2q in a strip and 6q in a list. Its corners run round the
// outline, so a list quad takes 0, 2, 5, 1: the sixth vertex is the corner the first triangle
// lacks. An odd triangle at the end is dropped, as with strip count 3, which gives one quad.
TEST_F(DrawFixture, UntexturedQuadsTakeTheirCornersInTheListedOrder) {
    const struct {
        std::int32_t kind;
        std::int32_t count;
        std::size_t vertices;
        std::vector<std::vector<int>> quads;
    } cases[] = {
        {ZT_PRIM_STRIP, 2, 4, {{0, 2, 3, 1}}},
        {ZT_PRIM_STRIP, 4, 6, {{0, 2, 3, 1}, {2, 4, 5, 3}}},
        {ZT_PRIM_LIST, 2, 6, {{0, 2, 5, 1}}},
        {ZT_PRIM_LIST, 4, 12, {{0, 2, 5, 1}, {6, 8, 11, 7}}},
        // Only whole quads of the vertices the call carries.
        {ZT_PRIM_STRIP, 3, 5, {{0, 2, 3, 1}}},
        {ZT_PRIM_LIST, 3, 9, {{0, 2, 5, 1}}},
        {ZT_PRIM_LIST, 1, 3, {}},
        {ZT_PRIM_STRIP, 0, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
        sink.renderer.clearRecords();
        // 0x80402010 has a different value in each channel (alpha 128, red 64, green 32, blue 16),
        // so a wrong unpacking order cannot pass.
        const std::vector<ZT_VERTEX> v = Numbered(c.vertices, 0x80402010u);
        device.DrawPrimitives(c.kind, c.count, v.data());
        ASSERT_EQ(Calls().size(), c.quads.size());
        for (std::size_t q = 0; q < c.quads.size(); ++q) {
            EXPECT_EQ(Calls()[q].kind, DrawKind::Quad);
            EXPECT_EQ(QuadCorners(Calls()[q]), c.quads[q]);
            // The colour follows the eight position values, as red, green, blue, alpha in the
            // range 0 to 1.
            const std::vector<float> colour(Calls()[q].args.begin() + 8, Calls()[q].args.end());
            EXPECT_EQ(colour, (std::vector<float>{64 / 255.0f, 32 / 255.0f, 16 / 255.0f, 128 / 255.0f}));
        }
    }
    EXPECT_TRUE(sink.meshes.empty());
}

TEST_F(DrawFixture, UntexturedQuadsWithAlphaZeroAreSkipped) {
    std::vector<ZT_VERTEX> v = Numbered(12, 0x00FFFFFFu);
    device.DrawPrimitives(ZT_PRIM_LIST, 2, v.data());
    EXPECT_TRUE(Calls().empty());
    // Only vertex 6 gets a nonzero alpha. The first quad still starts with alpha 0 and is skipped;
    // the second is drawn although its other vertices have alpha 0.
    v[6].mul = 0x01FFFFFFu; // the second sprite's first vertex decides
    device.DrawPrimitives(ZT_PRIM_LIST, 4, v.data());
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(QuadCorners(Calls()[0]), (std::vector<int>{6, 8, 11, 7}));
}

// Each pair of vertices is one line: count 2 draws 0-1 and 2-3, and the segment call, starting at
// vertex 2, draws 2-3 again. Vertex 3 stays blue while both 2-3 lines come out red, so the end
// vertex's colour has no effect.
TEST_F(DrawFixture, LinesAndSegmentsInTheirStartColour) {
    std::vector<ZT_VERTEX> v = Numbered(4, 0xFF0000FFu);
    // Unlike quads, a line whose start colour has alpha 0 is still recorded, here as red with
    // alpha 0.
    v[2].mul = 0x00FF0000u; // lines keep alpha 0
    device.DrawPrimitives(ZT_PRIM_LINES, 2, v.data());
    device.DrawSegments(1, v.data() + 2);
    ASSERT_EQ(Calls().size(), 3u);
    const struct {
        float x0, y0, x1, y1;
        Float4 colour;
    } expected[] = {
        {0, 0, 1, 10, {0, 0, 1, 1}}, {2, 20, 3, 30, {1, 0, 0, 0}}, {2, 20, 3, 30, {1, 0, 0, 0}}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& a = Calls()[i].args;
        EXPECT_EQ(Calls()[i].kind, DrawKind::Line);
        // In a recorded line, entries 5 to 8 are the end points, entry 9 is 1 for these lines, and
        // entries 10 to 13 are the colour. Scanlines relies on the same layout.
        EXPECT_EQ(std::vector<float>(a.begin() + 5, a.begin() + 14),
                  (std::vector<float>{expected[i].x0, expected[i].y0, expected[i].x1, expected[i].y1, 1.0f,
                                      expected[i].colour.x, expected[i].colour.y, expected[i].colour.z,
                                      expected[i].colour.w}));
    }
}

TEST_F(DrawFixture, AddColourOfTheFirstVertexHoldsForTheCall) {
    std::vector<ZT_VERTEX> v = Numbered(4, 0xFFFFFFFFu);
    v[0].offset = 0x80FF0000u;
    // A second, different add colour shows that later vertices are ignored: the mesh gets
    // 0x80FF0000 from vertex 0, which is red 1 and alpha 128 / 255.
    v[1].offset = 0xFF00FF00u;
    // The flag and the handle together make the call textured without an image. The add colour is
    // checked on the recorded mesh, so the test has to take this route.
    device.TextureIsTarget = true;
    device.TargetTexture = sink.CreateRenderTexture(8, 8, {});
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, v.data());
    ASSERT_EQ(sink.meshes.size(), 1u);
    EXPECT_EQ(sink.meshes[0].colorAdd, (Float4{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(sink.colorAdd, (Float4{0, 0, 0, 0})) << "restored after the call";
}

TEST_F(DrawFixture, TexturedCallsDrawOneMesh) {
    device.TextureIsTarget = true;
    device.TargetTexture = sink.CreateRenderTexture(8, 8, {});
    const std::vector<ZT_VERTEX> v = Numbered(6, 0xFF336699u);

    // Three strip triangles use five of the six vertices, and the mesh must carry just those five.
    device.DrawPrimitives(ZT_PRIM_STRIP, 3, v.data());
    device.DrawPrimitives(ZT_PRIM_LIST, 2, v.data());
    device.DrawPrimitives(ZT_PRIM_LINES, 3, v.data());
    ASSERT_EQ(sink.meshes.size(), 2u) << "lines draw nothing with a texture";
    EXPECT_TRUE(Calls().empty());

    const ZT_RECORDED_MESH& strip = sink.meshes[0];
    EXPECT_EQ(strip.texture, device.TargetTexture->id());
    ASSERT_EQ(strip.mesh.vertices.size(), 5u);
    // Triangle i is i, i + 1, i + 2, with no swap on odd triangles, so the winding alternates
    // along the strip.
    EXPECT_EQ(std::vector<hvn::uint16>(strip.mesh.indices.begin(), strip.mesh.indices.end()),
              (std::vector<hvn::uint16>{0, 1, 2, 1, 2, 3, 2, 3, 4}));
    const hvn::Vertex2D& third = strip.mesh.vertices[2];
    EXPECT_EQ(third.pos, (hvn::Float2{2, 20}));
    EXPECT_EQ(third.tex, (hvn::Float2{0.5f, 0.25f}));
    EXPECT_EQ(third.color, (Float4{0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1}));

    const ZT_RECORDED_MESH& list = sink.meshes[1];
    EXPECT_EQ(list.mesh.vertices.size(), 6u);
    EXPECT_EQ(std::vector<hvn::uint16>(list.mesh.indices.begin(), list.mesh.indices.end()),
              (std::vector<hvn::uint16>{0, 1, 2, 3, 4, 5}));
}

// Kinds outside the known ones, such as 7 and -1, get the same state as kind 0: blending off with
// factors 2 and 1.
TEST_F(DrawFixture, BlendKindsChangeOnlyEnableAndColourFactors) {
    // Write mask, alpha factors and operation bits that must survive.
    const hvn::uint32 kept = (0x3u << 1) | (0x3u << 17) | (5u << 19) | (6u << 24) | (1u << 13);
    const struct {
        std::int32_t kind;
        bool enable;
        hvn::uint32 src, dest;
    } cases[] = {{0, false, 2, 1}, {1, true, 5, 6}, {2, true, 2, 2}, {3, true, 1, 4}, {7, false, 2, 1},
                 {-1, false, 2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts with blending on and both colour factors at 9, a value no case expects,
        // so a factor left unwritten fails. The kept bits do not overlap the enable bit or these
        // two fields.
        sink.blend = hvn::BlendState::FromValue(kept | 1u | (9u << 3) | (9u << 8));
        device.SetBlendMode(c.kind);
        EXPECT_EQ(device.blend, c.kind) << "the kind is stored as given";
        EXPECT_EQ(sink.blend.enable(), c.enable);
        EXPECT_EQ(sink.blend.src(), c.src);
        EXPECT_EQ(sink.blend.dest(), c.dest);
        EXPECT_EQ(sink.blend.value & kept, kept);
    }
}

// Filter and address together choose the preset. The unknown pair 5, 9 gives the same preset as 0,
// 0, yet the device's fields still hold 5 and 9.
TEST_F(DrawFixture, SamplerKinds) {
    const struct {
        std::int32_t filter, address;
        hvn::uint32 preset;
    } cases[] = {{0, 0, 6}, {1, 0, 7}, {1, 1, 1}, {0, 2, 3}, {5, 9, 6}};
    for (const auto& c : cases) {
        device.SetSamplerState(c.filter, c.address);
        EXPECT_EQ(sink.sampler, hvn::SamplerState(c.preset)) << c.filter << " " << c.address;
        EXPECT_EQ(device.filter, c.filter);
        EXPECT_EQ(device.addressMode, c.address);
    }
}

TEST_F(DrawFixture, ScreenTargetsAreMadeClearedAndSwitchedInScope) {
    project.SCREENW = 320;
    project.SCREENH = 100000; // from game data: bounded
    // This device is made after the sizes are in the project, so the test does not depend on
    // whether they are read at construction or when the targets are created.
    ZT_SHELL_DEVICE fresh{project, input, sink};
    fresh.CreateScreenTargets();
    ASSERT_EQ(sink.created.size(), 2u);
    for (const auto& t : sink.created) {
        EXPECT_EQ(t.width, 320);
        EXPECT_EQ(t.height, 8192);
        EXPECT_EQ(t.clear, (Float4{0, 0, 0, 1}));
    }
    // The id is kept to show that a second call replaces the target instead of reusing it. The two
    // screen targets must also differ from each other.
    const hvn::AssetID first = fresh.ScreenTarget->id();
    fresh.CreateScreenTargets();
    EXPECT_NE(fresh.ScreenTarget->id(), first);
    EXPECT_NE(fresh.ScreenTarget->id(), fresh.ScreenTarget2->id());

    // A zero height is raised to 1, so sizes are bounded at both ends: 100000 came down to 8192
    // above.
    fresh.OutputTarget = fresh.CreateOutputTarget(640, 0);
    EXPECT_EQ(sink.created.back().height, 1);

    {
        // The target is switched only while this object lives. The block ends before the next
        // check because its destructor puts the back buffer back.
        const ZT_SCOPED_TARGET onScreen(sink, fresh.ScreenTarget);
        const std::vector<ZT_VERTEX> v = Numbered(4, 0xFFFFFFFFu);
        fresh.TextureIsTarget = true;
        fresh.TargetTexture = fresh.OutputTarget;
        fresh.DrawPrimitives(ZT_PRIM_STRIP, 2, v.data());
    }
    EXPECT_FALSE(sink.target.has_value()) << "back on the back buffer";
    ASSERT_EQ(sink.meshes.size(), 1u);
    EXPECT_EQ(sink.meshes[0].target, fresh.ScreenTarget->id());

    // TargetTexture shares OutputTarget's texture here, so it has to be cleared too or it would
    // keep that texture alive.
    fresh.DeleteTargets();
    EXPECT_FALSE(fresh.ScreenTarget || fresh.ScreenTarget2 || fresh.OutputTarget || fresh.TargetTexture);
}

// A 33 x 33 grid of 10-pixel cells with its texture coordinates.
void RegularGrid(ZT_SHELL_DEVICE& device) {
    for (std::int32_t r = 0; r < ZT_GRID_SIDE; ++r) {
        for (std::int32_t c = 0; c < ZT_GRID_SIDE; ++c) {
            // The grid is row by row, 33 to a row, so entry 34 is row 1, column 1 at (10, 10). Its
            // colour is 0, which lets the tint test show that the vertex colour is not used.
            ZT_VERTEX& g = device.Grid[static_cast<std::size_t>(r * ZT_GRID_SIDE + c)];
            g = Vertex(10.0f * c, 10.0f * r, 0, c / 32.0f, r / 32.0f);
        }
    }
}

TEST_F(DrawFixture, TintedScreenDrawsTheGridWithTheTargetTexture) {
    RegularGrid(device);
    // Without a target texture the call leaves no mesh, even though the grid is filled.
    device.DrawScreenTinted({1, 0, 0, 1}, {0, 0, 0.5f, 0}, 2.0, -1.0);
    EXPECT_TRUE(sink.meshes.empty()) << "only with a target texture";

    device.TextureIsTarget = true;
    device.TargetTexture = sink.CreateRenderTexture(320, 320, {});
    device.DrawScreenTinted({1, 0, 0, 1}, {0, 0, 0.5f, 0}, 2.0, -1.0);
    ASSERT_EQ(sink.meshes.size(), 1u);
    const ZT_RECORDED_MESH& m = sink.meshes[0];
    EXPECT_EQ(m.texture, device.TargetTexture->id());
    EXPECT_EQ(m.colorMul, (Float4{1, 0, 0, 1}));
    EXPECT_EQ(m.colorAdd, (Float4{0, 0, 0.5f, 0}));
    ASSERT_EQ(m.mesh.vertices.size(), 1089u);
    // Entry 34 moves from (10, 10) by the offset (2, -1) to (12, 9), and its texture coordinate
    // stays put. Its colour is white, so the tint comes only from the multiply and add colours.
    EXPECT_EQ(m.mesh.vertices[34].pos, (hvn::Float2{12, 9}));
    EXPECT_EQ(m.mesh.vertices[34].tex, (hvn::Float2{1 / 32.0f, 1 / 32.0f}));
    EXPECT_EQ(m.mesh.vertices[34].color, (Float4{1, 1, 1, 1}));
    ASSERT_EQ(m.mesh.indices.size(), 32u * 32u * 6u);
    // Each cell is two triangles: top left, top right, bottom left, then top right, bottom right,
    // bottom left. The last cell's top left is 31 * 33 + 31 = 1054, so the final index is 1054 +
    // 33 = 1087.
    EXPECT_EQ(std::vector<hvn::uint16>(m.mesh.indices.begin(), m.mesh.indices.begin() + 6),
              (std::vector<hvn::uint16>{0, 1, 33, 1, 34, 33}));
    EXPECT_EQ(m.mesh.indices.back(), 1087);
    // The tint must not leak into later draws, so both colours are back at their neutral values.
    EXPECT_EQ(sink.colorMul, (Float4{1, 1, 1, 1}));
    EXPECT_EQ(sink.colorAdd, (Float4{0, 0, 0, 0}));
}

TEST_F(DrawFixture, CurvedScreenRimWalksTheBorder) {
    RegularGrid(device);
    device.DrawCurvedScreen(160.0, 160.0);
    EXPECT_EQ(device.blend, ZT_BLEND_TRANSLUCENT);
    EXPECT_TRUE(sink.blend.enable());
    ASSERT_EQ(sink.meshes.size(), 1u);
    const ZT_RECORDED_MESH& m = sink.meshes[0];
    EXPECT_FALSE(m.textured);
    // Four sides of 33 points, each with an outer and an inner vertex, make 264. Drawn as one
    // strip they give 262 triangles. Corners appear twice, once for each side that meets there, as
    // entries 32 and 33 show.
    ASSERT_EQ(m.mesh.vertices.size(), 264u);
    ASSERT_EQ(m.mesh.indices.size(), 262u * 3u);
    EXPECT_EQ(std::vector<hvn::uint16>(m.mesh.indices.begin(), m.mesh.indices.begin() + 6),
              (std::vector<hvn::uint16>{0, 1, 2, 1, 2, 3}));
    // Border order: top row, right column, bottom row back, left column up.
    const struct {
        std::size_t entry;
        float x, y;
    } walk[] = {{0, 0, 0}, {32, 320, 0}, {33, 320, 0}, {34, 320, 10}, {66, 320, 320}, {99, 0, 320}, {131, 0, 0}};
    for (const auto& w : walk) {
        SCOPED_TRACE(w.entry);
        const hvn::Vertex2D& outer = m.mesh.vertices[2 * w.entry];
        // The outer vertex lies 2 pixels further from the centre in x, with y unchanged. It is
        // opaque black and its inner partner is transparent, so the rim fades inwards.
        EXPECT_EQ(outer.pos, (hvn::Float2{w.x < 160 ? w.x - 2 : w.x + 2, w.y}));
        EXPECT_EQ(outer.color, (Float4{0, 0, 0, 1}));
        EXPECT_EQ(m.mesh.vertices[2 * w.entry + 1].color, (Float4{0, 0, 0, 0}));
    }
    // Inner vertices move 1.6 pixels (centre.x / 100) towards the centre.
    const hvn::Vertex2D& inner = m.mesh.vertices[2 * 16 + 1]; // top middle (160, 0)
    // The top middle already has the centre's x, so only y moves, from 0 to 160 / 100 = 1.6.
    EXPECT_FLOAT_EQ(inner.pos.x, 160.0f);
    EXPECT_FLOAT_EQ(inner.pos.y, 1.6f);
}

// The y and alpha of every recorded line.
std::vector<std::pair<float, float>> Scanlines(const std::vector<hvn::DrawCall>& calls) {
    std::vector<std::pair<float, float>> lines;
    for (const auto& c : calls) {
        // Entry 6 is the line's starting y and entry 13 its alpha.
        lines.emplace_back(c.args[6], c.args[13]);
    }
    return lines;
}

TEST_F(DrawFixture, ScanlineStyles) {
    // 40 is a percentage here: full lines get alpha 0.4 and the lines beside them in a group get
    // half, 0.2.
    device.Settings.ScanlineN = 40;
    device.Settings.ScanlineE = 0;
    hvn::Rect rect{5, 10, 100, 4};
    // The bottom edge counts: a height of 4 gives 2-pixel steps at 0, 2 and 4 and groups at 0 and
    // 4. Each line sits half a pixel down, so y 10 becomes 10.5.
    device.DrawScanlines(rect);
    EXPECT_EQ(device.blend, ZT_BLEND_TRANSLUCENT);
    // Style 0: 2-pixel lines, then the 4-pixel groups over them.
    EXPECT_EQ(Scanlines(Calls()), (std::vector<std::pair<float, float>>{
                                      {10.5f, 0.4f}, {12.5f, 0.4f}, {14.5f, 0.4f},
                                      {10.5f, 0.4f}, {11.5f, 0.2f}, {9.5f, 0.2f},
                                      {14.5f, 0.4f}, {15.5f, 0.2f}, {13.5f, 0.2f}}));
    EXPECT_EQ(Calls()[0].args[5], 5.0f);
    EXPECT_EQ(Calls()[0].args[7], 105.0f);
    EXPECT_EQ(rect.y, 10) << "phase A starts at 0";

    // Flicker: the phases alternate after each call (A 0/1, B 0/2).
    device.Settings.Flicker = 1;
    device.Settings.ScanlineE = 1;
    for (const std::pair<float, int>& expected : {std::pair{10.5f, 0}, {12.5f, 1}, {10.5f, 2}}) {
        sink.renderer.clearRecords();
        // A new rectangle each time keeps a shift made by one call out of the next, so the y
        // values come from the phase alone.
        hvn::Rect r{0, 10, 10, 0};
        device.DrawScanlines(r);
        // Style 1 draws just the groups: three lines, the middle one first, which is why entry 0
        // is compared with 10.5 and then 12.5.
        ASSERT_EQ(Calls().size(), 3u) << "one group for a zero height";
        EXPECT_EQ(Calls()[0].args[6], expected.first) << expected.second;
    }
    device.Settings.ScanlineE = 0;
    sink.renderer.clearRecords();
    hvn::Rect r{0, 10, 10, 0};
    device.DrawScanlines(r);
    EXPECT_EQ(r.y, 10);
    // The rectangle is passed by reference and changed in place: the first call leaves y at 10,
    // the second makes it 11. A caller that reuses one gets the shifted position.
    device.DrawScanlines(r);
    EXPECT_EQ(r.y, 11) << "phase A moved the rectangle";

    device.Settings.ScanlineE = 3;
    sink.renderer.clearRecords();
    device.DrawScanlines(r);
    EXPECT_TRUE(Calls().empty());
}

hvn::ByteArray Png(const hvn::Image& image) {
    // PNG is lossless, so pixels that differ by one step, alpha 254 included, are still distinct
    // after decoding.
    return hvn::detail::GetImageFormatRegistry()->encode(image, hvn::ImageFormat::PNG);
}

TEST(ZT_DeviceTexture, ColourKeyTakesExactlyTheKeyColour) {
    hvn::test::TestEngine engine;
    hvn::Image picture(4, 1);
    picture[0][0] = hvn::Color(0, 255, 0, 255); // the key: pure green
    // The other three pixels each miss the key by one step, in green, red and alpha, so a
    // tolerance or a comparison that ignores alpha would fail.
    picture[0][1] = hvn::Color(0, 254, 0, 255);
    picture[0][2] = hvn::Color(1, 255, 0, 255);
    picture[0][3] = hvn::Color(0, 255, 0, 254);
    const hvn::ByteArray png = Png(picture);
    QD_TEXTURE texture;
    texture.IMAGENAME = "green.png";
    texture.Embed({reinterpret_cast<const std::uint8_t*>(png.data()), static_cast<std::size_t>(png.size())});
    texture.COLORKEY = 0xFF00FF00u;
    // The name, the bytes and the key are set first because the image made here is already keyed.
    // A matching pixel loses its colour as well as its alpha.
    texture.CreateImage();
    ASSERT_NE(texture.GetImage(), nullptr);
    const hvn::Image& keyed = *texture.GetImage();
    EXPECT_EQ(keyed[0][0], hvn::Color(0, 0, 0, 0));
    EXPECT_EQ(keyed[0][1], picture[0][1]);
    EXPECT_EQ(keyed[0][2], picture[0][2]);
    EXPECT_EQ(keyed[0][3], picture[0][3]);

    ZT_RECORDING_SINK sink;
    const hvn::Texture* made = sink.TextureOf(texture);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(sink.TextureOf(texture)->id(), made->id()) << "one texture per image";
}

TEST(ZT_DeviceTexture, ImageWithoutBytesLogsItsNameAndDrawsWithTheNullTexture) {
    hvn::test::LogLines log;
    QD_TEXTURE texture;
    texture.IMAGENAME = "gone.png";
    texture.CreateImage();
    // The message and the image name are joined with no separator.
    EXPECT_EQ(log.lines(hvn::LogKind::Fail), hvn::Array<hvn::String>{U"TEXTURE ERRORgone.png"});

    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};
    EXPECT_EQ(sink.TextureOf(texture), nullptr);
    device.texture = &texture;
    const std::vector<ZT_VERTEX> v = Numbered(4, 0xFFFFFFFFu);
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, v.data());
    ASSERT_EQ(sink.meshes.size(), 1u);
    // A missing image still takes the textured route, as a mesh with texture id 0, and does not
    // fall back to an untextured quad.
    EXPECT_TRUE(sink.meshes[0].textured);
    EXPECT_EQ(sink.meshes[0].texture, 0u);
}

// A picture the memory limit refused is left out of the frame; one whose bytes do not decode
// draws as the null texture, as one that cannot be made.
TEST(ZT_DeviceTexture, APictureTheLimitRefusedDrawsNothingAndOneThatDoesNotDecodeDrawsTheNullTexture) {
    hvn::test::TestEngine engine;
    const std::vector<std::uint8_t> holds = hvn::test::BlackBitmapPng(1024, 1024);
    const std::vector<std::uint8_t> broken = hvn::test::HeaderOnlyPng(1024, 1024);
    const struct {
        const char* name;
        const std::vector<std::uint8_t>& file;
        bool refused;
    } cases[] = {{"refused.png", holds, true}, {"broken.png", broken, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        hvn::test::LogLines log;
        QD_TEXTURE texture;
        texture.IMAGENAME = c.name;
        texture.Embed(c.file);
        {
            // At four bytes a pixel the decoded picture needs 4 MiB, more than the 1 << 20 of room
            // given. The limit ends with this block, so the drawing below runs without it.
            const hvn::test::ScopedMemoryLimit limit(hvn::test::ScopedMemoryLimit::Room(1 << 20));
            texture.CreateImage();
        }
        EXPECT_FALSE(texture.IsDecoded());
        // Neither picture is decoded, so IsRefused is what separates one to leave out from one to
        // draw with the null texture.
        EXPECT_EQ(texture.IsRefused(), c.refused);

        QD_PROJECT project;
        FakeInput input;
        ZT_RECORDING_SINK sink;
        ZT_SHELL_DEVICE device{project, input, sink};
        device.texture = &texture;
        const std::vector<ZT_VERTEX> v = Numbered(4, 0xFFFFFFFFu);
        device.DrawPrimitives(ZT_PRIM_STRIP, 2, v.data());
        // The temporary vector lives until the end of the statement, so the pointer is valid
        // throughout the call. The list call shows that the rule is not limited to strips.
        device.DrawPrimitives(ZT_PRIM_LIST, 2, Numbered(6, 0xFFFFFFFFu).data());
        if (c.refused) {
            EXPECT_TRUE(sink.meshes.empty());
        } else {
            ASSERT_EQ(sink.meshes.size(), 2u);
            EXPECT_TRUE(sink.meshes[0].textured);
            EXPECT_EQ(sink.meshes[0].texture, 0u) << "the null texture";
        }
    }
}

} // namespace zt_device_draw_test
