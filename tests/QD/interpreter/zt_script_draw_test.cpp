// Drawing commands: sprite and pattern, colour tweens, draw states, effect tweens, screen shakes
// and fades, their stop, the on-object text and captures.
#include <gtest/gtest.h>

#include "QD/qd_random.hpp"
#include "QD/qd_texture.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_draw_test {

// Two routes are used. A script laid on the sheet runs through whole steps with StepAll, or a
// single cell is handed straight to the object. In the second route Enter starts a command,
// ScriptContext.Update or UpdateFades advances what it armed, and Run asks the same cell again
// whether its wait is over.
class ZtScriptDraw : public HostedScriptTest {};

TEST_F(ZtScriptDraw, ColorFromWhiteToTransparentReachesAlphaZeroOnItsLastFrame) {
    Sheet(0, 1, 2);
    // Pair 0, target colour 0 and 60 frames; the trailing 1 makes the task wait on this cell until
    // the tween is done.
    Put(0, 0, 0, QD_LOGIC_DRAW, 2, {1, 0, 0x00000000, 0, 60, 0}, QD_LOGIC_OUT_DOWN, 1);
    Park(0, 0, 1);
    ZT_OBJECT* o = Runner();
    o->MulA = {1, 1, 1, 1};
    for (std::int32_t frame = 1; frame < 60; ++frame) {
        StepAll();
    }
    EXPECT_GT(o->MulA[3], 0.0f);
    // After 59 of 60 frames the factor is 1 - 59/60, so one more equal step is left.
    EXPECT_NEAR(o->MulA[3], 1.0f / 60.0f, 1e-6f);
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 0);
    StepAll(); // frame 60
    // Compared exactly: the last frame has to land on the end value, without a rounding remainder.
    EXPECT_EQ(o->MulA[3], 0.0f);
    EXPECT_EQ(o->MulA[0], 0.0f);
    EXPECT_EQ(o->ScriptContext.ColorTween[0].Active, 0);
    StepAll();
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 1) << "the completed-wait has ended";
}

TEST_F(ZtScriptDraw, ColorWordsTurnIntoFactorsOfTheChosenPair) {
    ZT_OBJECT* o = Runner();
    // Red 0x33, green 0x66, blue 0x99, alpha 0xCC; the system pair, offset colour only.
    EXPECT_EQ(Enter(o, Cell(QD_LOGIC_DRAW, 2, {0, 1, 0, static_cast<std::int32_t>(0xCC996633u), 0, 1})), ZT_CMD_NEXT);
    const ZT_COLOR_TWEEN& c = o->ScriptContext.ColorTween[1];
    EXPECT_EQ(c.Active, 1);
    EXPECT_EQ(o->ScriptContext.ColorTween[0].Active, 0);
    EXPECT_NEAR(c.OffsetTo[0], 0x99 / 255.0f, 1e-6f); // blue first
    EXPECT_NEAR(c.OffsetTo[1], 0x66 / 255.0f, 1e-6f);
    EXPECT_NEAR(c.OffsetTo[2], 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(c.OffsetTo[3], 0xCC / 255.0f, 1e-6f);
    // Enter only arms the block; the object's own colour changes in the effect pass.
    o->ScriptContext.Update();
    EXPECT_NEAR(o->AddB[2], 0x33 / 255.0f, 1e-6f) << "no frames: at the end at once";
}

TEST_F(ZtScriptDraw, SpritePatternAndMethodSetTheObject) {
    ZT_OBJECT* o = Runner();
    o->PatternCode = 5;
    o->Anim.frame = 3;
    o->State |= ZT_STATE_NEW_FRAME;
    Enter(o, Cell(QD_LOGIC_DRAW, 0, {0, 2, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(o->SpriteIndex, 2);
    EXPECT_EQ(o->PatternCode, 5) << "PARAM007 keeps the running animation";
    EXPECT_EQ(o->Anim.frame, 3);
    // Without the eighth parameter the same command restarts the animation, so frame 3 drops to 0
    // and the pending new-frame bit is cleared.
    Enter(o, Cell(QD_LOGIC_DRAW, 0, {0, 1}));
    EXPECT_EQ(o->PatternCode, 1);
    EXPECT_EQ(o->Anim.frame, 0);
    EXPECT_EQ(o->State & ZT_STATE_NEW_FRAME, 0u);

    Enter(o, Cell(QD_LOGIC_DRAW, 1, {0, 0, 4}));
    EXPECT_EQ(o->PatternCode, 4);
    o->LocalVars[9] = -3;
    // The seventh parameter replaces the literal 4 with local variable 9, and a negative pattern
    // is stored as it is.
    Enter(o, Cell(QD_LOGIC_DRAW, 1, {0, 0, 4, 0, 0, 0, Pack(1, 9)}));
    EXPECT_EQ(o->PatternCode, -3);

    Enter(o, Cell(QD_LOGIC_DRAW, 3, {0, 0, 0, 2, 1, 2}));
    EXPECT_EQ(o->Blend, 2);
    EXPECT_EQ(o->Filter, 1);
    EXPECT_EQ(o->AddressMode, 2);
}

TEST_F(ZtScriptDraw, EffectTweensTheMatchingEffectsParameters) {
    ZT_OBJECT* o = Runner();
    auto* aspect = new ZT_OBJECT_ASPECT(); // owned by the object from here on
    aspect->kind = 3;
    aspect->scriptParams = {100, 50, 0, 0};
    o->Effects.Add(aspect);
    EXPECT_EQ(Run(o, Cell(QD_LOGIC_DRAW, 4, {3}, 1)), ZT_CMD_NEXT) << "a slot never made does not wait";
    // Relative, over 2 frames: +20 and -10.
    EXPECT_EQ(Enter(o, Cell(QD_LOGIC_DRAW, 4, {3, 1, 2, 0, 20, -10, 0, 0}, 1)), ZT_CMD_WAIT);
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(aspect->scriptParams[0], 110.0f);
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(aspect->scriptParams[0], 120.0f);
    EXPECT_FLOAT_EQ(aspect->scriptParams[1], 40.0f);
    EXPECT_EQ(Run(o, Cell(QD_LOGIC_DRAW, 4, {3}, 1)), ZT_CMD_NEXT);

    // An effect the object lacks: the block counts its frames and changes nothing.
    EXPECT_EQ(Enter(o, Cell(QD_LOGIC_DRAW, 4, {1, 0, 1, 0, 7, 7, 7, 7}, 1)), ZT_CMD_WAIT);
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(aspect->scriptParams[0], 120.0f);
    EXPECT_EQ(Run(o, Cell(QD_LOGIC_DRAW, 4, {1}, 1)), ZT_CMD_NEXT);
    // The wait flag is set here too, yet the command must return at once, or the task would wait
    // for a tween that no slot holds.
    EXPECT_EQ(Enter(o, Cell(QD_LOGIC_DRAW, 4, {4}, 1)), ZT_CMD_NEXT) << "numbers past the slots do nothing";
}

TEST_F(ZtScriptDraw, ShakeDrawsItsFirstOffsetsWithinTheAmplitude) {
    ZT_OBJECT* o = Runner();
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        // Many seeds are tried because a single draw could fall within the range by luck.
        project.random[2].Seed(seed);
        // An amplitude of 4 is stored as 400, so the offsets are bounded by -400 and 400. The
        // vertical amplitude is 0 and must leave shakeY at 0.
        Enter(o, Cell(QD_LOGIC_DRAW, 6, {4, 0, 10, 0}));
        EXPECT_GE(game->area.shakeX, -400);
        EXPECT_LE(game->area.shakeX, 400);
        EXPECT_EQ(game->area.shakeY, 0);
    }
    EXPECT_EQ(o->ScriptContext.Shake.AmpX, 400);
    EXPECT_EQ(o->ScriptContext.Shake.Active, 1);

    // A copy of the generator taken before the command shows whether it consumed a number: one
    // extra draw would put the two sequences out of step.
    QD_RANDOM copy = project.random[2];
    Enter(o, Cell(QD_LOGIC_DRAW, 6, {0, 0, 0, 0}));
    EXPECT_EQ(o->ScriptContext.Shake.Active, 0) << "no frames";
    EXPECT_EQ(project.random[2].Next(), copy.Next()) << "an amplitude of 0 draws nothing";
}

TEST_F(ZtScriptDraw, FadeStartsFromItsValueOrTheCurrentOneAndStopFreezesIt) {
    ZT_OBJECT* o = Runner();
    ZT_FADE& screen = game->draw.fades[1];
    // Screen mode, 0 -> 200 over 4 frames in red.
    const QD_LOGIC up = Cell(QD_LOGIC_DRAW, 7, {0x0000FF, Pack(1, 0), Pack(200, 4), 0}, 1);
    EXPECT_EQ(Enter(o, up), ZT_CMD_WAIT);
    EXPECT_EQ(screen.colour, 0xFF0000u) << "as an ARGB word";
    game->UpdateFades();
    game->UpdateFades();
    // Two of the four frames are done: 200 * 2/4 = 100.
    EXPECT_EQ(screen.value, 100);

    // Stop "Fade": frozen at 100, and the waiting Fade finishes.
    EXPECT_EQ(Enter(o, Cell(QD_LOGIC_DRAW, 8, {0, 1})), ZT_CMD_NEXT);
    game->UpdateFades();
    EXPECT_EQ(screen.value, 100);
    // The same cell that returned a wait above is asked again; a stopped fade must release its
    // task although 200 was never reached.
    EXPECT_EQ(Run(o, up), ZT_CMD_NEXT);

    struct Case {
        std::int32_t start, useCurrent, expected;
    };
    // A start of -1 or a set useCurrent takes the current 100; otherwise the given start is used,
    // and 300 shows that it is not clamped to 255.
    for (const Case& c : {Case{-1, 0, 100}, Case{30, 1, 100}, Case{30, 0, 30}, Case{300, 0, 300}}) {
        // Set again for each case, since the command overwrites the value it may start from.
        screen.value = 100;
        Enter(o, Cell(QD_LOGIC_DRAW, 7, {0, Pack(1, c.start), Pack(0, 10), c.useCurrent}));
        EXPECT_EQ(screen.start, c.expected) << c.start;
        EXPECT_EQ(screen.value, c.expected);
    }
    Enter(o, Cell(QD_LOGIC_DRAW, 7, {0, Pack(0, 50), Pack(0, 10)}));
    EXPECT_EQ(game->draw.fades[0].start, 50) << "mode 0 is the main region";
}

TEST_F(ZtScriptDraw, StopEndsTheChosenTweensWhereTheyStand) {
    ZT_OBJECT* o = Runner();
    ZT_SCRIPT& s = o->ScriptContext;
    s.ColorTween[0].Active = 1;
    s.ColorTween[1].Active = 1;
    Enter(o, Cell(QD_LOGIC_DRAW, 6, {3, 3, 50, 0}));
    // Each byte of the word selects one thing to stop: the lowest is colour pair 0, the second is
    // pair 1 and the top one is the shake.
    Enter(o, Cell(QD_LOGIC_DRAW, 8, {0x00000001}));
    EXPECT_EQ(s.ColorTween[0].Active, 0);
    EXPECT_EQ(s.ColorTween[1].Active, 1);
    EXPECT_EQ(s.Shake.Active, 1);
    Enter(o, Cell(QD_LOGIC_DRAW, 8, {0x01000100}));
    EXPECT_EQ(s.ColorTween[1].Active, 0);
    EXPECT_EQ(s.Shake.Active, 0);
    // Unlike a fade, a stopped shake does not keep its last value; its offsets return to 0.
    EXPECT_EQ(game->area.shakeX, 0);
    EXPECT_EQ(game->area.shakeY, 0);
}

TEST_F(ZtScriptDraw, StringCaptureAndCaptIdReachTheirTargets) {
    ZT_OBJECT* o = Runner();
    // Kept in a named variable because the object stores the cell's address, which is compared
    // below.
    const QD_LOGIC text = Cell(QD_LOGIC_DRAW, 9, {1});
    Enter(o, text);
    EXPECT_EQ(o->StringScript, &script);
    EXPECT_EQ(o->StringCell, &text);

    o->LocalVars[2] = 77;
    Enter(o, Cell(QD_LOGIC_DRAW, 10, {Pack(5, 120), 1, 0, 0, 9}));
    // The first parameter names 5 again, but the later ones redirect the id to local variable 2,
    // which holds 77.
    Enter(o, Cell(QD_LOGIC_DRAW, 10, {Pack(5, 0), 0, Pack(0, 2), 1}));
    ASSERT_EQ(host.captures.size(), 2u);
    EXPECT_EQ(host.captures[0].first, 5);
    EXPECT_EQ(host.captures[0].second[0], Pack(5, 120));
    EXPECT_EQ(host.captures[0].second[4], 9);
    EXPECT_EQ(host.captures[1].first, 77) << "the id from a local variable";

    o->Capture = std::make_shared<QD_TEXTURE>();
    Enter(o, Cell(QD_LOGIC_DRAW, 11, {3}));
    EXPECT_EQ(o->Capture, nullptr) << "a character without captures only loses its texture";
}

// "CaptID" at every cell of a step naming a capture that was never written looks for its file
// once; the game's next step looks again.
TEST_F(ZtScriptDraw, CaptIdOfAMissingCaptureLooksForItsFileOnceAStep) {
    QD_OBJECT& def = Character();
    def.ENABLECAPTURE = true;
    Link();
    ZT_OBJECT* o = game->CreateObject(&def, &script);
    ASSERT_NE(o, nullptr);
    const QD_LOGIC captId = Cell(QD_LOGIC_DRAW, 11, {Pack(997, 0)});
    // The counter is a running total, so only differences from this point are compared.
    const std::int64_t before = game->captureImages.Probes();
    for (std::int32_t cell = 0; cell < 500; ++cell) {
        Enter(o, captId);
    }
    EXPECT_EQ(o->CaptureId, 997);
    EXPECT_EQ(o->Capture, nullptr);
    EXPECT_EQ(game->captureImages.Probes() - before, 1);
    // Even a paused step must let a failed lookup be tried again, which brings the total to 2.
    game->pause.paused = true; // a step that only looks for the unpause
    game->Step();
    Enter(o, captId);
    EXPECT_EQ(game->captureImages.Probes() - before, 2);
}

} // namespace zt_script_draw_test
