// The game screen passes on the recording renderer: colour-adjust constants, the curved grid, the
// screen and window quads, the play target made ready for drawing, and the host's play targets.
#include <gtest/gtest.h>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "shell/zt_game_screen.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/shell/fake_input.hpp"

namespace {

// The recording sink keeps the meshes, blurs, clears and created textures that the passes ask for,
// so the tests read these lists back instead of pixels. The order of the members matters: the
// device is built from the project, input and sink and must come after them, and the engine comes
// first so that it is destroyed after the texture handles.
struct ScreenFixture : ::testing::Test {
    hvn::test::TestEngine engine; // texture handles need an engine
    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};

    // EXPECT_EQ records a wrong count but lets the test go on, so at(0) is what stops an empty
    // list from being read: it throws. The reference points into the sink's list and is invalid
    // once that list is cleared.
    const hvn::Mesh2D& OnlyMesh() {
        EXPECT_EQ(sink.meshes.size(), 1u);
        return sink.meshes.at(0).mesh;
    }
};

} // namespace

TEST(GameScreen, AdjustConstantsFollowTheOptions) {
    struct Case {
        std::int32_t adjust, brightness, contrast, saturate;
        float br, co, sa;
    };
    // The options run around a neutral 50: brightness 100 gives (100 - 50) * 0.01 = 0.5, while
    // saturation counts the other way, so 0 gives +0.5. Contrast is 1 at 50, 2 at 100 and 0.03 at
    // 0, not 0. With Adjust off the three 10s are ignored and the neutral 0, 1, 0 comes out. In
    // the last case 50 - INT32_MIN does not fit in 32 bits, so the difference has to be taken in
    // double.
    for (const Case c : {Case{0, 10, 10, 10, 0.0f, 1.0f, 0.0f}, Case{1, 50, 50, 50, 0.0f, 1.0f, 0.0f},
                         Case{1, 100, 0, 0, 0.5f, 0.03f, 0.5f}, Case{1, 0, 100, 100, -0.5f, 2.0f, -0.5f},
                         Case{1, 50, 50, INT32_MIN, 0.0f, 1.0f, static_cast<float>((50.0 - INT32_MIN) * 0.01)}}) {
        ZT_PLAYER_SETTINGS s;
        s.Adjust = c.adjust;
        s.Brightness = c.brightness;
        s.Contrast = c.contrast;
        s.Saturate = c.saturate;
        const ZT_ADJUST_CONSTANTS k = ZT_AdjustConstants(s);
        EXPECT_FLOAT_EQ(k.brightness, c.br);
        EXPECT_FLOAT_EQ(k.contrast, c.co);
        EXPECT_FLOAT_EQ(k.saturation, c.sa);
    }
}

TEST_F(ScreenFixture, CurvedGridPullsCornersInAndOverscanNarrowsTheTexture) {
    device.Settings.SurfaceN = 10;
    device.Settings.OverscanN = 400;
    ZT_FillCurvedGrid(device, {0, 0, 960, 540});
    // The first vertex is the top left corner, moved in from (0, 0) by 10 across and 8 down. The
    // overscan of 400 leaves the middle half of the texture, 0.25 to 0.75.
    const ZT_VERTEX& corner = device.Grid[0];
    EXPECT_FLOAT_EQ(corner.x, 10.0f);
    EXPECT_FLOAT_EQ(corner.y, 8.0f);
    EXPECT_FLOAT_EQ(corner.u, 0.25f);
    EXPECT_FLOAT_EQ(device.Grid[ZT_GRID_VERTICES - 1].v, 0.75f);
    // Row 16, column 16 is the centre of the grid, which the bend leaves in place at half of 960 x
    // 540.
    const ZT_VERTEX& middle = device.Grid[16 * ZT_GRID_SIDE + 16];
    EXPECT_FLOAT_EQ(middle.x, 480.0f);
    EXPECT_FLOAT_EQ(middle.y, 270.0f);
    EXPECT_EQ(middle.mul, 0xFFFFFFFFu);
}

TEST_F(ScreenFixture, ScreenPassDrawsTheLayerTargetAndSwapsThePlayTargets) {
    device.ScreenTarget = sink.CreateRenderTexture(640, 480, {});
    device.PlayTarget = sink.CreateRenderTexture(384, 448, {});
    device.PlayTarget2 = sink.CreateRenderTexture(384, 448, {});
    // Taken before the pass, because the swap moves this texture to PlayTarget2.
    const hvn::AssetID play = device.PlayTarget->id();
    device.Settings.Adjust = 1;
    device.Settings.Brightness = 100;
    DrawGameScreen(device, {10, 20, 640, 480});
    const hvn::Mesh2D& quad = OnlyMesh();
    EXPECT_EQ(sink.meshes[0].texture, device.ScreenTarget->id());
    // Drawn through the adjust shader, which is gone after the pass.
    EXPECT_EQ(sink.meshes[0].adjust, (hvn::Float4{0.5f, 1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(sink.adjust.has_value());
    ASSERT_EQ(quad.vertices.size(), 4u);
    // Vertex 3 is the bottom right corner: 10 + 640 and 20 + 480.
    EXPECT_EQ(quad.vertices[3].pos, (hvn::Float2{650, 500}));
    EXPECT_EQ(quad.vertices[3].tex, (hvn::Float2{1, 1}));
    EXPECT_EQ(device.PlayTarget2->id(), play);
    EXPECT_FALSE(device.TextureIsTarget);
}

TEST_F(ScreenFixture, ColourShiftDrawsFourTintedPassesTheShiftedRedOneBlurred) {
    device.ScreenTarget = sink.CreateRenderTexture(640, 480, {});
    device.ScreenTarget2 = sink.CreateRenderTexture(640, 480, {});
    device.Settings.CrtEffect = 1;
    // A setting of 50 shows up twice below: as 0.5 in both parts of the blur direction and as the
    // half pixel by which the red pass moves left.
    device.Settings.ColorShiftN = 50;
    device.Settings.SurfaceN = 10;
    DrawGameScreen(device, {0, 0, 640, 480});
    // The fatal checks on the counts guard the indexing that follows them.
    ASSERT_EQ(sink.blurs.size(), 1u);
    EXPECT_EQ(sink.blurs[0].from, device.ScreenTarget->id());
    EXPECT_EQ(sink.blurs[0].to, device.ScreenTarget2->id());
    EXPECT_EQ(sink.blurs[0].direction, (hvn::Vec2{0.5, 0.5}));
    ASSERT_EQ(sink.meshes.size(), 5u); // four passes and the rim
    const hvn::AssetID sources[4] = {device.ScreenTarget->id(), device.ScreenTarget2->id(), device.ScreenTarget->id(),
                                     device.ScreenTarget->id()};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sink.meshes[i].texture, sources[i]) << i;
        // Adjust is not switched on here, yet the passes still go through the adjust shader, with
        // its neutral constants.
        EXPECT_EQ(sink.meshes[i].adjust, (hvn::Float4{0.0f, 1.0f, 0.0f, 0.0f})) << i;
    }
    EXPECT_EQ(sink.meshes[1].colorMul, (hvn::Float4{1, 0, 0, 1}));
    // Compared with the first pass rather than with a fixed number, since SurfaceN bends the grid
    // and moves the corner of both passes alike.
    EXPECT_FLOAT_EQ(sink.meshes[1].mesh.vertices[0].pos.x, sink.meshes[0].mesh.vertices[0].pos.x - 0.5f);
    EXPECT_EQ(sink.meshes[2].colorMul, (hvn::Float4{0, 1, 0, 1}));
    EXPECT_EQ(sink.meshes[2].blend, sink.meshes[3].blend); // the green and blue passes add
    EXPECT_NE(sink.meshes[2].blend, sink.meshes[0].blend);
    // The rim is untextured and drawn with the renderer's own shader.
    EXPECT_FALSE(sink.meshes[4].textured);
    EXPECT_FALSE(sink.meshes[4].adjust.has_value());
}

TEST_F(ScreenFixture, WindowPassOffsetsHalfATexelWhenSmoothing) {
    device.OutputTarget = sink.CreateRenderTexture(640, 480, {});
    PresentGameScreen(device, {0, 0, 640, 480});
    EXPECT_EQ(OnlyMesh().vertices[0].tex, (hvn::Float2{0, 0}));
    EXPECT_EQ(device.filter, 0);
    // OnlyMesh expects exactly one mesh, so the first present has to be dropped before the second
    // is drawn.
    sink.meshes.clear();
    device.Settings.FilterB = 1;
    PresentGameScreen(device, {0, 0, 640, 480});
    // Half a texel is 0.5 divided by the target's size, not by a fixed step, so it differs between
    // u and v.
    EXPECT_EQ(OnlyMesh().vertices[0].tex, (hvn::Float2{0.5f / 640, 0.5f / 480}));
    EXPECT_EQ(device.filter, 1);
}

TEST_F(ScreenFixture, HostMakesClearsAndDrawsIntoThePlayTargets) {
    ZT_PLAYER_SETTINGS settings;
    ZT_TRACE trace;
    ZT_SCORE score(project, settings, trace.Flags());
    ZT_SHELL_HOST host(project, trace, score, &device, &sink);
    ZT_GAME game(project);
    // Drawing before the targets exist must be harmless: the host returns without a clear. The
    // same call after CreatePlayTargets clears once.
    host.DrawPlayArea(game);
    EXPECT_TRUE(sink.clears.empty()) << "nothing without a play target";
    host.CreatePlayTargets(384, 448);
    ASSERT_TRUE(device.PlayTarget && device.PlayTarget2);
    EXPECT_EQ(sink.created.back().width, 384);
    EXPECT_EQ(sink.created.back().height, 448);
    host.DrawPlayArea(game);
    ASSERT_EQ(sink.clears.size(), 1u);
    EXPECT_EQ(sink.clears[0].first, device.PlayTarget->id());
    EXPECT_FALSE(sink.target.has_value()) << "the previous target is back";
    host.DeletePlayTargets();
    EXPECT_FALSE(device.PlayTarget || device.PlayTarget2);
}

TEST_F(ScreenFixture, HostRecorderSeeksTheStageSeed) {
    ZT_PLAYER_SETTINGS settings;
    ZT_TRACE trace;
    ZT_SCORE score(project, settings, trace.Flags());
    ZT_SHELL_HOST host(project, trace, score);
    // Mode 2 records and mode 1 reads back. The recording holds, in order, the step 1, marker 0,
    // the step 2, marker 1 and the step 4.
    host.TraceSetMode(2);
    host.TraceStep(1);
    host.TracePutMarker(0, 0x12345678u);
    host.TraceStep(2);
    host.TracePutMarker(1, 0xCAFEBABEu);
    host.TraceStep(4);
    host.TraceEnd();
    host.TraceSetMode(1);
    // The seek returns the marker's value and leaves the reading place just behind it, so the next
    // step read is the 4 recorded after marker 1. When reading, the result comes from the
    // recording and not from the 0 passed in.
    EXPECT_EQ(host.TraceSeekStage(1), 0xCAFEBABEu);
    EXPECT_EQ(host.TraceStep(0), 4u) << "reading goes on after the markers";
    // Stage 0 lies before the current place, so a seek must also find markers that reading has
    // already passed.
    EXPECT_EQ(host.TraceSeekStage(0), 0x12345678u);
    EXPECT_EQ(host.TraceStep(0), 2u);
    // No marker was put for stage 7, and the seek reports that as 0.
    EXPECT_EQ(host.TraceSeekStage(7), 0u);
}
