// Sound and background commands: effect and music plays with their waits, the same-music rule,
// numbering, the music volume fade, and the background layers' speed, colour, switches and moves.
#include <gtest/gtest.h>

#include <limits>

#include "QD/qd_music.hpp"
#include "QD/qd_sound.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_sound_test {

// Checks sound and background commands by handing single cells to Enter and Run, then reading the
// returned wait state together with the game's sound or layer state. For a sound's fade, Enter
// already counts as the first frame, so three frames are one Enter and two Runs. Fades and
// scrolling advance when a test calls UpdateSound or a layer's Update, so the order of these calls
// is part of each case. The fixtures' constructors create the assets and layers, and that order
// decides asset numbers and which matching layer is last.
class ZtScriptSound : public HostedScriptTest {
protected:
    ZtScriptSound() {
        // Creation order gives the numbers used later: music is number 0 in the music list and
        // other is number 1, while this sound is number 0 in its own list.
        auto* sound = static_cast<QD_SOUND*>(project.CreateMng(QD_KIND_SOUND));
        music = static_cast<QD_MUSIC*>(project.CreateMng(QD_KIND_MUSIC));
        other = static_cast<QD_MUSIC*>(project.CreateMng(QD_KIND_MUSIC));
        music->MUSICNAME = "a.ogg";
        other->MUSICNAME = "b.ogg";
        (void)sound;
    }
    // Parameter 3 holds the fade frames and 7 the keep flag; parameter 8 is a reference, so it is
    // set apart from the integers, and a null m asks for no music.
    QD_LOGIC Bgm(const QD_MUSIC* m, std::int32_t frames, std::int32_t keep, std::int8_t wait = 0) {
        QD_LOGIC c = Cell(QD_LOGIC_SOUND, 1, {0, 0, 0, frames, 1, 0, 0, keep}, wait);
        c.SetParamRef(8, const_cast<QD_MUSIC*>(m));
        return c;
    }

    QD_MUSIC* music = nullptr;
    QD_MUSIC* other = nullptr;
};

TEST_F(ZtScriptSound, SoundWaitsLastTheirFadeFrames) {
    ZT_OBJECT* o = Runner();
    EXPECT_EQ(Enter(o, Cell(QD_LOGIC_SOUND, 0, {0, 0, 0, 0}, 1)), ZT_CMD_NEXT) << "no fade: done in the Enter frame";
    // Parameter 2 turns the fade on and parameter 3 gives 3 frames: Enter leaves 2, the next Run
    // leaves 1, and the Run after that finishes.
    const QD_LOGIC fade = Cell(QD_LOGIC_SOUND, 0, {0, 0, 1, 3}, 1);
    EXPECT_EQ(Enter(o, fade), ZT_CMD_WAIT);
    EXPECT_EQ(Run(o, fade), ZT_CMD_WAIT);
    EXPECT_EQ(Run(o, fade), ZT_CMD_NEXT) << "on the third Run";

    const QD_LOGIC bgm = Bgm(music, 2, 0, 1);
    EXPECT_EQ(Enter(o, bgm), ZT_CMD_WAIT);
    EXPECT_EQ(Run(o, bgm), ZT_CMD_NEXT);
    EXPECT_EQ(game->sound.currentMusic, music);
}

TEST_F(ZtScriptSound, FadeFramesOfIntMinWrapToAWaitOfIntMax) {
    ZT_OBJECT* o = Runner();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // Taking one frame off INT_MIN wraps to INT_MAX, so both the effect and the music cell wait
    // instead of finishing at once.
    const QD_LOGIC cells[] = {Cell(QD_LOGIC_SOUND, 0, {0, 0, 1, kMin}, 1), Bgm(music, kMin, 0, 1)};
    for (const QD_LOGIC& cell : cells) {
        EXPECT_EQ(Enter(o, cell), ZT_CMD_WAIT) << "the frames wrapped to INT_MAX";
        EXPECT_EQ(o->ScriptContext.Task[15].SoundFrames, std::numeric_limits<std::int32_t>::max());
    }
}

TEST_F(ZtScriptSound, BgmKeepsTheSameMusicOnlyWhenAsked) {
    ZT_OBJECT* o = Runner();
    // Each request in a step of its own: a stream opens only when its step ends.
    const auto step = [&](const QD_LOGIC& cell) {
        Enter(o, cell);
        game->EndStep();
    };
    step(Bgm(music, 0, 1));
    EXPECT_EQ(host.musicOpens, 1);
    step(Bgm(music, 0, 1));
    EXPECT_EQ(host.musicOpens, 1) << "the same music plays on";
    step(Bgm(music, 0, 0));
    EXPECT_EQ(host.musicOpens, 2) << "restarted without the keep flag";
    step(Bgm(other, 0, 1));
    EXPECT_EQ(host.musicOpens, 3);
    EXPECT_EQ(game->sound.currentMusic, other);
    Enter(o, Bgm(nullptr, 0, 1));
    EXPECT_EQ(game->sound.currentMusic, nullptr) << "no music stops it";
}

TEST_F(ZtScriptSound, NumberingPicksFromTheKindsListAndIgnoresNumbersOutsideIt) {
    ZT_OBJECT* o = Runner();
    struct Case {
        std::int32_t variable, value;
        const QD_MUSIC* expected;
    };
    // Parameter 5 turns numbering on and parameter 6 names the variable to read. With variable 3
    // at 1 the second music is picked; 2 is one past the two-entry list, -1 lies before it, and
    // variable -1 does not exist.
    const Case cases[] = {{3, 1, other}, {3, 0, music}, {3, 2, nullptr}, {3, -1, nullptr}, {-1, 0, nullptr}};
    for (const Case& c : cases) {
        game->PlayBgm(nullptr, 0, 0, 0, 0);
        o->LocalVars[3] = c.value;
        Enter(o, Cell(QD_LOGIC_SOUND, 1, {0, 0, 0, 0, 0, 1, c.variable}));
        EXPECT_EQ(game->sound.currentMusic, c.expected) << c.variable << " " << c.value;
    }
    // The loop starts each case from silence, where ignoring a number and stopping the music look
    // alike. With music playing, number 9 tells them apart.
    game->PlayBgm(music, 0, 0, 0, 0);
    o->LocalVars[3] = 9;
    Enter(o, Cell(QD_LOGIC_SOUND, 1, {0, 0, 0, 0, 0, 1, 3}));
    EXPECT_EQ(game->sound.currentMusic, music) << "a number outside the list stops nothing";
}

// A project of many assets: a numbered cell finds its sound or music without walking them, and
// the same one a walk of the list would; a manager added later is found too.
TEST_F(ZtScriptSound, NumberingLooksItsAssetUpWithoutWalkingTheProject) {
    // With the fixture's own sound this makes 3001, numbered 0 to 3000, and puts the third music
    // behind them all, so a walk would cost thousands of visits.
    for (std::int32_t i = 0; i < 3000; ++i) {
        project.CreateMng(QD_KIND_SOUND);
    }
    auto* late = static_cast<QD_MUSIC*>(project.CreateMng(QD_KIND_MUSIC));
    late->MUSICNAME = "c.ogg";
    ZT_OBJECT* o = Runner();
    o->LocalVars[3] = 2;
    const QD_LOGIC numbered = Cell(QD_LOGIC_SOUND, 1, {0, 0, 0, 0, 0, 1, 3});
    Enter(o, numbered); // makes the lists once
    EXPECT_EQ(game->sound.currentMusic, late);
    // Read after the lists exist, so making them is not counted; the four music lookups and one
    // sound lookup that follow may cost one visit each.
    const std::int64_t before = game->search.visits;
    for (std::int32_t value : {0, 1, 2, 0}) {
        o->LocalVars[3] = value;
        Enter(o, numbered);
        EXPECT_EQ(game->sound.currentMusic, (std::array<const QD_MUSIC*, 3>{music, other, late})[static_cast<std::size_t>(value)]);
    }
    o->LocalVars[3] = 2999;
    Enter(o, Cell(QD_LOGIC_SOUND, 0, {0, 0, 0, 0, 0, 1, 3})); // the sound list's last but one
    EXPECT_LE(game->search.visits - before, 5);

    auto* added = static_cast<QD_MUSIC*>(project.CreateMng(QD_KIND_MUSIC));
    added->MUSICNAME = "d.ogg";
    o->LocalVars[3] = 3;
    Enter(o, numbered);
    EXPECT_EQ(game->sound.currentMusic, added);
}

TEST_F(ZtScriptSound, VolumeMovesAtOneOverFramesPerStep) {
    ZT_OBJECT* o = Runner();
    // 60 is the frames of a full swing from 0 to 1 and 50 the target in percent, so each step
    // moves the level by 1/60.
    const QD_LOGIC volume = Cell(QD_LOGIC_SOUND, 2, {60, 50}, 1);
    EXPECT_EQ(Enter(o, volume), ZT_CMD_NEXT) << "no music: nothing to wait for";

    game->PlayBgm(music, 0, 0, 1, 0);
    game->UpdateSound();
    ASSERT_FLOAT_EQ(music->fadeLevel, 1.0f);
    EXPECT_EQ(Enter(o, volume), ZT_CMD_WAIT);
    for (std::int32_t step = 0; step < 29; ++step) {
        game->UpdateSound();
    }
    EXPECT_EQ(Run(o, volume), ZT_CMD_WAIT);
    game->UpdateSound();
    // Half a swing takes half the frames; the sum of 30 single-precision steps lies a rounding
    // error above the target, so the level is set to it on the next step.
    EXPECT_NEAR(music->fadeLevel, 0.5f, 1e-5f);
    game->UpdateSound();
    EXPECT_EQ(music->fadeLevel, 0.5f);
    EXPECT_EQ(Run(o, volume), ZT_CMD_NEXT);

    Enter(o, Cell(QD_LOGIC_SOUND, 2, {4, 100}));
    EXPECT_GT(music->fadeStep, 0.0f) << "upwards from below the target";
}

TEST_F(ZtScriptSound, VolumeAfterARestartInTheSameStepFadesAndWaitsAsBefore) {
    ZT_OBJECT* o = Runner();
    Enter(o, Bgm(other, 0, 0));
    game->UpdateSound();
    game->EndStep();
    // One step: the music restarts (its stream opens when the step ends), then the volume fades it.
    Enter(o, Bgm(music, 2, 0));
    // A full swing in 4 frames is 0.25 a step, so the level goes from 0 to 0.5 in two steps. Both
    // values are exact in binary, which spares the extra rounding step of a 60-frame fade.
    const QD_LOGIC volume = Cell(QD_LOGIC_SOUND, 2, {4, 50}, 1);
    EXPECT_EQ(Enter(o, volume), ZT_CMD_WAIT) << "the restarted music is current at once";
    EXPECT_EQ(music->fadeTarget, 0.5f);
    EXPECT_FLOAT_EQ(music->fadeStep, 0.25f) << "upwards from the restart's silence";
    std::int32_t steps = 0;
    do {
        game->UpdateSound();
        game->EndStep();
        ++steps;
    } while (Run(o, volume) == ZT_CMD_WAIT && steps < 10);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(music->fadeLevel, 0.5f);
    EXPECT_EQ(game->sound.currentMusic, music);
}

// Two layers with ID 7 and one with ID 8, each starting at a speed of 1.0, since SCROLLSPDX counts
// hundredths.
class ZtScriptBg : public HostedScriptTest {
protected:
    ZtScriptBg() {
        for (std::int32_t id : {7, 7, 8}) {
            auto prio = std::make_unique<QD_STAGE_PRIO>();
            prio->ID = id;
            prio->SCROLLSPDX = 100;
            prio->DRAWCOLOR = 0xFFFFFFFFu;
            layers.push_back(std::make_unique<ZT_BG>(game.get(), nullptr, prio.get()));
            prio->background = layers.back().get();
            stage.layers.push_back(std::move(prio));
        }
        game->stage.current = &stage;
    }
    // The stage and layers are members of this class and die before the base's game does, so the
    // pointers to them are cleared first.
    ~ZtScriptBg() override {
        game->stage.current = nullptr;
        for (auto& prio : stage.layers) {
            prio->background = nullptr;
        }
    }
    ZT_BG& Layer(std::size_t n) { return *layers[n]; }

    QD_STAGE stage;
    std::vector<std::unique_ptr<ZT_BG>> layers;
};

TEST_F(ZtScriptBg, SpeedChangesEveryLayerOfTheIdAndStopsTheirMoves) {
    ZT_OBJECT* o = Runner();
    Layer(0).moveTween.active = true;
    // ID 7, +3.00 and -2.00 in hundredths, relative, over 2 frames: x goes from 1.0 to 4.0 and y
    // from 0 to -2.0.
    const QD_LOGIC speed = Cell(QD_LOGIC_BG, 0, {7, 300, -200, 1, 2}, 1);
    EXPECT_EQ(Enter(o, speed), ZT_CMD_WAIT);
    EXPECT_FALSE(Layer(0).moveTween.active);
    EXPECT_TRUE(Layer(1).speedTween.active);
    EXPECT_FALSE(Layer(2).speedTween.active) << "another ID";
    EXPECT_FLOAT_EQ(Layer(1).speedTo.x, 4.0f) << "relative to the current speed";
    EXPECT_FLOAT_EQ(Layer(1).speedTo.y, -2.0f);
    // Layer 0 gets no update at all, yet the wait ends, because only layer 1, the last with ID 7,
    // is watched.
    Layer(1).Update();
    EXPECT_EQ(Run(o, speed), ZT_CMD_WAIT);
    Layer(1).Update();
    EXPECT_EQ(Run(o, speed), ZT_CMD_NEXT) << "the last matching layer is waited on";

    EXPECT_EQ(Enter(o, Cell(QD_LOGIC_BG, 0, {99, 0, 0, 0, 50}, 1)), ZT_CMD_NEXT) << "no layer: no wait";
}

TEST_F(ZtScriptBg, ColorAndControlSetTheLayers) {
    ZT_OBJECT* o = Runner();
    Enter(o, Cell(QD_LOGIC_BG, 1, {8, 0x00000000, 1, 2}));
    EXPECT_EQ(stage.layers[2]->DRAWFUNC, 2);
    Layer(2).Update();
    EXPECT_EQ(Layer(2).Colour, 0u);
    EXPECT_EQ(Layer(0).Colour, 0xFFFFFFFFu);

    Enter(o, Cell(QD_LOGIC_BG, 2, {7, 0, 1}));
    EXPECT_FALSE(Layer(0).Visible);
    EXPECT_EQ(Layer(1).Collision, 1);
    EXPECT_TRUE(Layer(2).Visible);
}

TEST_F(ZtScriptBg, MoveByForceAddsToTheSpeedAndToATargetEndsThere) {
    ZT_OBJECT* o = Runner();
    Layer(0).speedTween.active = true;
    // Force mode, relative: the current 1.0 plus 0.5.
    Enter(o, Cell(QD_LOGIC_BG, 3, {8, 0, Pack(0, 1), 50, 0, 3}));
    EXPECT_FLOAT_EQ(Layer(2).ScrollSpeed.x, 1.5f);
    EXPECT_TRUE(Layer(2).moveTween.active);
    Enter(o, Cell(QD_LOGIC_BG, 3, {8, 0, Pack(0, 0), 50, 0, 3}));
    EXPECT_FLOAT_EQ(Layer(2).ScrollSpeed.x, 0.5f);

    // Target mode from the start position: 30 pixels on over 3 steps, stopping there.
    const float start = Layer(0).ScrollPos.x;
    const QD_LOGIC move = Cell(QD_LOGIC_BG, 3, {7, 0, Pack(1, 0), 30, 0, 3, 0, 0, 0, 0, 0, 1}, 1);
    EXPECT_EQ(Enter(o, move), ZT_CMD_WAIT);
    EXPECT_FALSE(Layer(0).speedTween.active) << "a move stops the speed change";
    // Both layers of ID 7 must advance: layer 0 for the position checks, layer 1 because the wait
    // watches the last match.
    auto update = [this] {
        Layer(0).Update();
        Layer(1).Update();
    };
    for (std::int32_t step = 0; step < 3; ++step) {
        update();
    }
    EXPECT_FLOAT_EQ(Layer(0).ScrollPos.x, start + 30.0f);
    update();
    EXPECT_FLOAT_EQ(Layer(0).ScrollPos.x, start + 30.0f) << "stopped at the end";
    EXPECT_EQ(Run(o, move), ZT_CMD_NEXT);
}

} // namespace zt_script_sound_test
