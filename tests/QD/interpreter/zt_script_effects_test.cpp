// The effect pass: easing, the tween blocks, path followers, flash and shake.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "QD/qd_path.hpp"
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_effects_test {

TEST(ZtEase, EndsAndMiddleOfEveryMethod) {
    struct Case {
        std::int32_t method;
        float half;
    };
    const Case cases[] = {{0, 0.5f}, {1, 0.29289323f}, {2, 0.085786447f}, {3, 0.70710677f},
                          {4, 0.91421354f}, {5, 0.5f}, {6, 0.5f}, {42, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_NEAR(Ease(c.method, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Ease(c.method, 0.5f), c.half, 1e-6f);
        EXPECT_NEAR(Ease(c.method, 1.0f), 1.0f, 1e-6f);
    }
}

TEST(ZtEase, DirectionOfAVectorAndTheCardinalSpline) {
    EXPECT_EQ(ZT_DirectionOf(0.0f, 1.0f), 0);
    EXPECT_EQ(ZT_DirectionOf(-1.0f, 0.0f), 16384);
    EXPECT_EQ(ZT_DirectionOf(0.0f, -1.0f), 32768);
    // A NaN direction converts to INT_MIN, as on the platform, and 16384 - INT_MIN wraps.
    EXPECT_EQ(ZT_DirectionOf(std::nanf(""), 0.0f), INT32_MIN + 16384);
    EXPECT_FLOAT_EQ(CardinalPoint(0.0f, 1.0f, 2.0f, 3.0f, 0.0f, 0.5f), 1.0f);
    EXPECT_FLOAT_EQ(CardinalPoint(0.0f, 1.0f, 2.0f, 3.0f, 1.0f, 0.5f), 2.0f);
    EXPECT_DOUBLE_EQ(CardinalPoint(0.0, 1.0, 2.0, 3.0, 0.5, 0.5), 1.5);
}

// The mask's candidates as a scan of the live list finds them now.
std::vector<ZT_OBJECT*> ScanCandidates(const ZT_GAME& game, std::uint32_t mask) {
    std::vector<ZT_OBJECT*> found;
    for (ZT_OBJECT* o : game.lists.objects) {
        if (ZT_IsTargetCandidate(*o, mask)) {
            found.push_back(o);
        }
    }
    return found;
}

class ZtScriptEffects : public ScriptTest {
protected:
    // An object whose script only parks task 0: the blocks are armed by hand.
    ZT_OBJECT* Still(float x = 100, float y = 100) {
        Sheet(0, 1, 1);
        Park(0, 0, 0);
        return Runner(x, y);
    }
    // The object's own movement after the effect pass, as the update does it.
    static void Move(ZT_OBJECT* o) {
        o->ScriptContext.Update();
        o->Pos.x += o->Vel.x;
        o->Pos.y += o->Vel.y;
        o->World.Pos = o->Pos;
    }
};

TEST_F(ZtScriptEffects, MoveXYLandsOnTheEasedLineAndKeepsAnUnmovedAxis) {
    ZT_OBJECT* o = Still(10, 20);
    ZT_MOVE_XY& m = o->ScriptContext.MoveXY;
    m = {1, 1, 0, 0, 4, 10, 20, 50, 20, 3};
    for (std::int32_t f = 1; f <= 4; ++f) {
        Move(o);
        EXPECT_NEAR(o->Pos.x, 10 + 40 * Ease(3, f / 4.0f), 1e-4f);
        EXPECT_EQ(o->Pos.y, 20.0f); // StartY == EndY: exactly
    }
    EXPECT_EQ(m.Active, 0);
}

TEST_F(ZtScriptEffects, PolarWithSpeedZeroKeepsItsDirectionAndTurnsTheImage) {
    ZT_OBJECT* o = Still();
    o->Attrib |= ZT_ATTR_ANGLE_TO_MOVE;
    o->ScriptContext.MovePolar = {1, 0, 5, 0, 0, 0, 12345};
    o->ScriptContext.Update();
    EXPECT_EQ(o->MoveDir, 12345);
    EXPECT_EQ(o->Angle, 12345);

    o->ScriptContext.MovePolar = {1, 0, 2, 16384, 200, 1, 0}; // turn a quarter each frame
    o->ScriptContext.Update();
    EXPECT_NEAR(o->Vel.x, -2.0f, 1e-5f);
    EXPECT_NEAR(o->Vel.y, 0.0f, 1e-5f);
    EXPECT_EQ(o->MoveDir, 16384);
}

TEST_F(ZtScriptEffects, RotateInterpolatesTheStoredNumbers) {
    ZT_OBJECT* o = Still();
    o->ScriptContext.MoveRotate = {1, 0, 0, 0, 65000, 100, 2, 0, 0};
    o->ScriptContext.Update();
    EXPECT_EQ(o->Angle, 32550);
    o->ScriptContext.Update();
    EXPECT_EQ(o->Angle, 100);
    EXPECT_EQ(o->ScriptContext.MoveRotate.Active, 0);
}

TEST_F(ZtScriptEffects, ScalingSpeedAndColourTweens) {
    ZT_OBJECT* o = Still();
    o->Vel = {0, 0};
    o->MoveDir = 16384; // left
    o->ScriptContext.MoveScaling = {1, 0x10000, 0x8000, 2, 0, 0};
    o->ScriptContext.MoveSpeed = {1, 0.0f, 4.0f, 2, 0};
    ZT_COLOR_TWEEN& c = o->ScriptContext.ColorTween[1];
    c.Active = c.UseVertex = 1;
    c.VertexFrom = {1, 1, 1, 1};
    c.VertexTo = {0, 0, 0, 0};
    c.Frames = 2;
    o->ScriptContext.Update();
    EXPECT_EQ(o->Zoom, 0xC000);
    EXPECT_NEAR(o->Vel.x, -2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(o->MulB[0], 0.5f);
    EXPECT_FLOAT_EQ(o->MulA[0], 1.0f); // block 1 drives the system colour only
    o->ScriptContext.Update();
    EXPECT_EQ(o->Zoom, 0x8000);
    EXPECT_NEAR(o->Vel.x, -4.0f, 1e-5f);
    EXPECT_EQ(c.Active, 0);
    EXPECT_EQ(c.UseVertex, 0);
}

TEST_F(ZtScriptEffects, BlocksArmedWithNoFramesEndWithFiniteValues) {
    ZT_OBJECT* o = Still();
    ZT_SCRIPT& s = o->ScriptContext;
    s.MoveXY = {1, 1, 0, 0, 0, 0, 0, 8, 8, 6};
    s.MoveScaling = {1, 0x10000, 0x20000, 0, 0, 5};
    s.MoveSpeed = {1, 1.0f, 3.0f, 0, 0};
    s.MoveOrbit = {1, 0, 0, 0, 0, 0};
    s.Update();
    EXPECT_TRUE(std::isfinite(o->Vel.x) && std::isfinite(o->Vel.y));
    EXPECT_EQ(o->Zoom, 0x20000);
    EXPECT_EQ(s.MoveXY.Active | s.MoveScaling.Active | s.MoveSpeed.Active | s.MoveOrbit.Active, 0);
}

TEST_F(ZtScriptEffects, HostileFrameCountsEndTheirBlocks) {
    ZT_OBJECT* o = Still();
    ZT_SCRIPT& s = o->ScriptContext;
    s.Flash = {1, INT32_MIN, nullptr};
    s.MoveHoming = {1, -1, INT32_MIN, 1.0f, 0.1f, 0, 0};
    s.Shake = {1, 10, 10, INT32_MIN, 0};
    s.Update();
    EXPECT_EQ(s.Flash.Active + s.MoveHoming.Active + s.Shake.Active, 0);
}

TEST_F(ZtScriptEffects, ShakeDecaysAndEnds) {
    ZT_OBJECT* o = Still();
    o->ScriptContext.Shake = {1, 8, 0, 5, 50};
    std::vector<std::int32_t> amps;
    for (std::int32_t f = 0; f < 4; ++f) {
        o->ScriptContext.Update();
        amps.push_back(o->ScriptContext.Shake.AmpX);
        EXPECT_LE(std::abs(game->area.shakeX), amps.back());
        EXPECT_EQ(game->area.shakeY, 0);
    }
    EXPECT_EQ(amps, (std::vector<std::int32_t>{4, 2, 1, 0}));
    game->area.shakeX = 3;
    o->ScriptContext.Update(); // frame 5
    o->ScriptContext.Update(); // no frames left: cleared
    EXPECT_EQ(o->ScriptContext.Shake.Active, 0);
    EXPECT_EQ(game->area.shakeX, 0);
}

TEST_F(ZtScriptEffects, ShakeWithoutDecayDrawsFromTheShakeGenerator) {
    ZT_OBJECT* o = Still();
    o->ScriptContext.Shake = {1, 300, 300, 50, 0};
    project.random[2].Seed(5);
    std::vector<std::int32_t> first;
    for (std::int32_t f = 0; f < 20; ++f) {
        o->ScriptContext.Update();
        first.push_back(game->area.shakeX);
        EXPECT_EQ(o->ScriptContext.Shake.AmpX, 300);
    }
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 20);
}

TEST_F(ZtScriptEffects, FlashRequestsTheConversionForItsFrames) {
    ZT_OBJECT* o = Still();
    QD_OBJECT& converted = Character();
    o->ScriptContext.Flash = {1, 2, &converted};
    o->ScriptContext.Update();
    EXPECT_TRUE(game->requests.flash);
    EXPECT_EQ(game->requests.flashObject, &converted);
    EXPECT_EQ(o->ScriptContext.Flash.Active, 1);
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Flash.Active, 0);
}

TEST_F(ZtScriptEffects, EffectFadesMoveTheEffectParameters) {
    ZT_OBJECT* o = Still();
    std::array<float, 4> params{};
    ZT_EFFECT_FADE fade{1, 0, 4, 0, &params, {0, 0, 0, 0}, {4, 8, 12, 16}};
    o->ScriptContext.EffectFade[2] = &fade;
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(params[3], 4.0f);
    for (std::int32_t f = 0; f < 3; ++f) {
        o->ScriptContext.Update();
    }
    EXPECT_FLOAT_EQ(params[1], 8.0f);
    EXPECT_EQ(fade.Active, 0);
}

TEST_F(ZtScriptEffects, HomingOnAnEnemyKindWaitsForAValidEnemyAndKeepsIt) {
    ZT_OBJECT* o = Still(100, 100);
    ZT_MOVE_HOMING& h = o->ScriptContext.MoveHoming;
    h = {1, -1, 5, 2.0f, 0.1f, 3, 0};
    o->ScriptContext.Update();
    EXPECT_EQ(h.Active, 1);
    EXPECT_EQ(h.Frames, 4); // counting on
    EXPECT_EQ(h.TargetId, -1);

    ZT_OBJECT* first = Spawn(Character(ZT_ATTR_DEFENCE), 100, 200);
    ZT_OBJECT* second = Spawn(Character(ZT_ATTR_DEFENCE), 50, 100);
    for (ZT_OBJECT* e : {first, second}) {
        e->World.Pos = e->Pos;
        e->State |= ZT_STATE_DEFENCE_OK;
    }
    second->Invincible = 3; // not a valid target
    o->ScriptContext.Update();
    EXPECT_EQ(h.TargetId, static_cast<std::int32_t>(first->Serial));
    second->Invincible = 0;
    o->ScriptContext.Update();
    EXPECT_EQ(h.TargetId, static_cast<std::int32_t>(first->Serial)); // kept while valid
    o->ScriptContext.Update();
    o->ScriptContext.Update();
    EXPECT_EQ(h.Active, 1); // five steering frames
    o->ScriptContext.Update();
    EXPECT_EQ(h.Active, 0); // frames used up
}

// Homing objects with no enemy to pick look again every step; all of them together scan the live
// objects once a step, not once each.
TEST_F(ZtScriptEffects, HomingObjectsWithoutATargetShareOneScanAStep) {
    constexpr std::int32_t kHunters = 8; // the fixture's pool holds 10
    std::vector<ZT_OBJECT*> hunters;
    for (std::int32_t i = 0; i < kHunters; ++i) {
        ZT_OBJECT* o = Still(100, 100);
        o->ScriptContext.MoveHoming = {1, -1, 50, 2.0f, 0.1f, 5, 0};
        hunters.push_back(o);
    }
    const std::int64_t live = game->lists.objects.Count();
    for (std::int32_t step = 0; step < 3; ++step) {
        const std::int64_t before = game->search.visits;
        for (ZT_OBJECT* o : hunters) {
            o->ScriptContext.Update();
            EXPECT_EQ(o->ScriptContext.MoveHoming.TargetId, -1);
        }
        EXPECT_LE(game->search.visits - before, live + kHunters) << "step " << step;
        ++game->search.step;
    }
    ZT_OBJECT* enemy = hunters.back();
    enemy->ScriptContext.MoveHoming.Active = 0;
    enemy->Attrib |= ZT_ATTR_DEFENCE;
    enemy->State |= ZT_STATE_DEFENCE_OK;
    enemy->DefenceGroup = 1;
    hunters[0]->ScriptContext.Update();
    EXPECT_EQ(hunters[0]->ScriptContext.MoveHoming.TargetId, static_cast<std::int32_t>(enemy->Serial));
    enemy->Invincible = 2;
    hunters[1]->ScriptContext.Update();
    EXPECT_EQ(hunters[1]->ScriptContext.MoveHoming.TargetId, -1) << "no longer qualified within the step";
}

// The same with the live list growing between the homing objects (each makes an object, as a
// shot does): a step still looks at each listed object about once, not once per homing object.
TEST_F(ZtScriptEffects, HomingWithoutATargetLooksAtEachObjectOnceWhileTheListGrows) {
    project.MAXNORMAL = 200;
    game = std::make_unique<ZT_GAME>(project);
    game->lists.nextSerial = 1;
    game->scriptServices = &services;
    constexpr std::int32_t kHunters = 40;
    std::vector<ZT_OBJECT*> hunters;
    for (std::int32_t i = 0; i < kHunters; ++i) {
        ZT_OBJECT* o = Still(100, 100);
        o->ScriptContext.MoveHoming = {1, -1, 50, 2.0f, 0.1f, 5, 0};
        hunters.push_back(o);
    }
    for (std::int32_t step = 0; step < 2; ++step) {
        ++game->search.step;
        const std::int64_t live = game->lists.objects.Count();
        const std::int64_t before = game->search.visits;
        for (ZT_OBJECT* o : hunters) {
            Spawn(Character(), 0, 0); // no target: it cannot be hit
            o->ScriptContext.Update();
            EXPECT_EQ(o->ScriptContext.MoveHoming.TargetId, -1);
        }
        EXPECT_LE(game->search.visits - before, live + 2 * kHunters) << "step " << step;
    }
}

// Within a step the candidates stay what a scan of the list as it is finds, in list order: objects
// made since are added, freed ones go (also when a new object takes a freed one's slot), and
// those that stopped qualifying are dropped.
TEST_F(ZtScriptEffects, HomingCandidatesFollowTheListThroughTheStep) {
    const auto enemy = [&](float x) {
        ZT_OBJECT* e = Spawn(Character(ZT_ATTR_DEFENCE), x, 0);
        e->State |= ZT_STATE_DEFENCE_OK;
        e->DefenceGroup = 1;
        return e;
    };
    const auto scan = [&] { return ScanCandidates(*game, 1); };
    ZT_OBJECT* first = enemy(0);
    ZT_OBJECT* second = enemy(1);
    ++game->search.step;
    EXPECT_EQ(ZT_TargetCandidates(*game, 1), scan());
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"an enemy made", [&] { enemy(2); }},
        {"an object that is no target made", [&] { Spawn(Character(), 3, 0); }},
        {"an enemy freed and another made", [&] {
             game->KillObject(first);
             game->FreeKilled();
             enemy(4);
         }},
        {"an enemy turned invincible", [&] { second->Invincible = 5; }},
        {"the list emptied and one made", [&] {
             game->Cleanup();
             enemy(5);
         }},
        {"the list emptied and more made than it held", [&] {
             game->Cleanup();
             enemy(6);
             enemy(7);
         }},
    };
    for (const auto& c : changes) {
        c.change();
        EXPECT_EQ(ZT_TargetCandidates(*game, 1), scan()) << c.what;
        EXPECT_FALSE(scan().empty()) << c.what;
    }
}

// An object listed before the step's first search that begins to qualify later in the step, by its
// own update or by a command, is a candidate of every later search of the step: the count and the
// order, and so the generator's draw and the target chosen, are those of a scan of the list as it is.
class ZtHomingWithinAStep : public HostedScriptTest {};

TEST_F(ZtHomingWithinAStep, AnObjectThatBeginsToQualifyIsACandidateAtOnce) {
    const auto scan = [&](std::uint32_t mask) { return ScanCandidates(*game, mask); };
    // A valid aerial enemy but for what the case changes, with a script whose task 0 waits.
    const auto enemy = [&] {
        ZT_OBJECT* e = Runner(10, 10, ZT_ATTR_DEFENCE);
        e->State |= ZT_STATE_DEFENCE_OK;
        e->DefenceGroup = 1;
        return e;
    };
    constexpr std::int8_t kCtrlFlag = 5;
    constexpr std::int8_t kVarLocal = 1;
    constexpr std::int32_t kDefenceBits = 41;
    const struct {
        const char* what;
        std::function<void(ZT_OBJECT&)> before, change;
    } cases[] = {
        {"its invincibility runs out in its update", [](ZT_OBJECT& o) { o.Invincible = 1; },
         [](ZT_OBJECT& o) { o.Update(); }},
        {"its update takes its defence state from the parent rule",
         [](ZT_OBJECT& o) { o.State &= ~ZT_STATE_DEFENCE_OK; }, [](ZT_OBJECT& o) { o.Update(); }},
        {"a flag command gives it its defence", [](ZT_OBJECT& o) { o.Attrib &= ~ZT_ATTR_DEFENCE; },
         [&](ZT_OBJECT& o) { Enter(&o, Cell(QD_LOGIC_CTRL, kCtrlFlag, {1, 1})); }},
        {"a flag command ends its exemption from homing", [](ZT_OBJECT& o) { o.Attrib |= ZT_ATTR_NO_HOMING; },
         [&](ZT_OBJECT& o) { Enter(&o, Cell(QD_LOGIC_CTRL, kCtrlFlag, {20, 0})); }},
        {"a local item gives it the aerial group", [](ZT_OBJECT& o) { o.DefenceGroup = 2; },
         [&](ZT_OBJECT& o) {
             o.LocalVars[1] = 1;
             Enter(&o, Cell(QD_LOGIC_VAR, kVarLocal, {kDefenceBits, 0, 1, 1}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game->Cleanup();
        Sheet(0, 1, 1);
        Park(0, 0, 0);
        ZT_OBJECT* late = enemy(); // first in the list
        c.before(*late);
        ZT_OBJECT* other = enemy();
        ZT_OBJECT* hunter = Runner(); // searches in its effect pass
        ++game->search.step;
        ASSERT_EQ(ZT_TargetCandidates(*game, 1), std::vector<ZT_OBJECT*>{other});
        for (std::uint32_t mask : {2u, 3u}) {
            ASSERT_EQ(ZT_TargetCandidates(*game, mask), scan(mask)); // every kind's list taken
        }

        c.change(*late);
        const std::vector<ZT_OBJECT*> expected{late, other};
        ASSERT_EQ(scan(1), expected);
        QD_RANDOM draws = game->project->random[0];
        hunter->ScriptContext.MoveHoming = {1, -1, 50, 2.0f, 0.1f, 3, 0};
        hunter->ScriptContext.Update();
        EXPECT_EQ(hunter->ScriptContext.MoveHoming.TargetId,
                  static_cast<std::int32_t>(expected[draws.Next() % expected.size()]->Serial));
        EXPECT_EQ(game->project->random[0].Next(), draws.Next()) << "one draw";
        for (std::uint32_t mask : {1u, 2u, 3u}) {
            EXPECT_EQ(ZT_TargetCandidates(*game, mask), scan(mask)) << "kind " << mask;
        }
    }
}

TEST_F(ZtScriptEffects, HomingTurnsAtMostItsMaximumTowardsThePlayer) {
    Player(200, 100); // to the right
    ZT_OBJECT* o = Still(100, 100);
    o->World.Vel = {0, 1}; // moving down
    o->MoveDir = 0;
    o->ScriptContext.MoveHoming = {1, -1, 10, 1.0f, 0.5f, 0, 0};
    o->ScriptContext.Update();
    EXPECT_NEAR(o->Vel.x, std::sin(0.5f), 1e-5f); // turned half a radian towards +x
    EXPECT_NEAR(o->Vel.y, std::cos(0.5f), 1e-5f);
}

class ZtScriptPath : public ZtScriptEffects {
protected:
    // A straight path through the given points, relative to the first.
    QD_PATH& Path(std::initializer_list<ZT_FLOAT2> points, std::int32_t compmode = QD_PATH::kLine) {
        path.COMPMODE = compmode;
        path.points.Clear();
        for (ZT_FLOAT2 p : points) {
            QD_PATH_POINT point;
            point.POSX = p.x;
            point.POSY = p.y;
            point.NEXTFRAME = 4;
            point.VECUSE = 0;
            point.SCLUSE = 0;
            path.points.Add(point);
        }
        path.UpdateLengths();
        return path;
    }
    void Start(ZT_OBJECT* o, std::int32_t useSpeed, float speed, std::int32_t smooth = 0) {
        ZT_MOVE_PATH& m = o->ScriptContext.MovePath;
        m = {};
        m.Active = 1;
        m.Path = &path;
        m.OriginX = o->Pos.x;
        m.OriginY = o->Pos.y;
        m.Scale = 1.0f;
        m.UseSpeed = useSpeed;
        m.Speed = speed;
        m.Smooth = smooth;
    }
    QD_PATH path;
};

TEST_F(ZtScriptPath, FrameDrivenPathStopsAtAPointForItsStopFrames) {
    ZT_OBJECT* o = Still(10, 10);
    Path({{0, 0}, {40, 0}, {40, 40}});
    path.points[0].STOPFRAME = 10;
    Start(o, 0, 0);
    for (std::int32_t f = 1; f <= 4; ++f) {
        Move(o);
        EXPECT_NEAR(o->Pos.x, 10 + 10 * f, 1e-4f);
    }
    // Arrived on point 1 in frame 4; still there for the next 9 frames, 10 in all.
    for (std::int32_t f = 0; f < 9; ++f) {
        Move(o);
        EXPECT_EQ(o->Vel.x, 0.0f);
        EXPECT_EQ(o->Vel.y, 0.0f);
        EXPECT_NEAR(o->Pos.x, 50, 1e-4f);
    }
    Move(o); // then on along the second segment
    EXPECT_NEAR(o->Pos.y, 20, 1e-4f);
    for (std::int32_t f = 0; f < 3; ++f) {
        Move(o);
    }
    EXPECT_NEAR(o->Pos.y, 50, 1e-4f);
    EXPECT_EQ(o->ScriptContext.MovePath.Active, 0);
}

TEST_F(ZtScriptPath, SpeedDrivenPathCarriesTheRemainderIntoTheNextSegment) {
    ZT_OBJECT* o = Still(0, 0);
    Path({{0, 0}, {10, 0}, {10, 40}, {10, 80}});
    Start(o, 1, 15.0f);
    Move(o);
    EXPECT_EQ(o->ScriptContext.MovePath.Segment, 1);
    EXPECT_NEAR(o->Pos.x, 10, 1e-4f);
    EXPECT_NEAR(o->Pos.y, 5, 1e-4f); // 15 - 10 carried: 5 into the 40 pixel segment
    for (std::int32_t f = 0; f < 10 && o->ScriptContext.MovePath.Active != 0; ++f) {
        Move(o);
    }
    EXPECT_NEAR(o->Pos.y, 80, 1e-4f); // arrived on the last point
    EXPECT_EQ(o->ScriptContext.MovePath.Active, 0);
}

TEST_F(ZtScriptPath, ARemainderLongerThanTheNextSegmentStopsAtItsEnd) {
    ZT_OBJECT* o = Still(0, 0);
    Path({{0, 0}, {10, 0}, {20, 0}, {30, 0}});
    Start(o, 1, 35.0f);
    Move(o);
    EXPECT_EQ(o->ScriptContext.MovePath.Segment, 1);
    EXPECT_FLOAT_EQ(o->Pos.x, 20); // not extrapolated past point 2
    o->ScriptContext.MovePath.Speed = -50.0f; // a negative speed stays on the segment too
    Move(o);
    EXPECT_FLOAT_EQ(o->Pos.x, 10);
}

TEST_F(ZtScriptPath, SmoothFollowerKeepsItsSpeedAlongTheCurve) {
    ZT_OBJECT* o = Still(0, 0);
    Path({{0, 0}, {30, 0}, {30, 30}});
    Start(o, 1, 3.0f, 1);
    Move(o);
    EXPECT_NEAR(o->Pos.x, 3.0f, 0.05f);
    for (std::int32_t f = 0; f < 12; ++f) {
        Move(o);
    }
    EXPECT_NEAR(o->Pos.x, 30.0f, 0.05f);
    EXPECT_NEAR(o->Pos.y, 9.0f, 0.1f);
    for (std::int32_t f = 0; f < 20 && o->ScriptContext.MovePath.Active != 0; ++f) {
        Move(o);
    }
    EXPECT_EQ(o->ScriptContext.MovePath.Active, 0);
    EXPECT_NEAR(o->Pos.y, 30.0f, 1e-3f);
}

// The smooth follower marches until it has walked its speed, however its points lie: each step
// walks the speed, and at most one march step more (0.01 pixel on segments under 10 pixels, a
// thousandth of the segment on longer ones). Paths along x, so the distance walked is the x moved.
TEST_F(ZtScriptPath, SmoothFollowerWalksItsSpeedEveryStep) {
    std::vector<float> dense; // 4 pixels apart
    for (std::int32_t i = 0; i <= 50; ++i) {
        dense.push_back(4.0f * static_cast<float>(i));
    }
    const struct Case {
        const char* name;
        std::vector<float> xs;
        float speed;
        float walk;  // each step's distance until the end
        float slack; // what a step may walk past it
    } cases[] = {
        {"points 4 px apart, 10 px a step", dense, 10.3f, 10.3f, 0.01f},
        {"1000 px segments: a step of 1 px", {0, 1000, 2000}, 10.3f, 11.0f, 0.0f},
        {"coincident points", {0, 0, 0, 0, 20, 20, 20, 40, 40, 40, 60}, 10.3f, 10.3f, 0.02f},
        {"a tiny segment into a long one", {0, 0.155f, 1000.155f}, 10.3f, 10.3f, 1.0f},
        {"faster than the whole path", {0, 30, 60, 90, 120}, 1000.0f, 1000.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZT_OBJECT* o = Still(0, 0);
        path.COMPMODE = QD_PATH::kLine;
        path.points.Clear();
        for (float x : c.xs) {
            QD_PATH_POINT point;
            point.POSX = x;
            point.VECUSE = 0;
            point.SCLUSE = 0;
            path.points.Add(point);
        }
        path.UpdateLengths();
        Start(o, 1, c.speed, 1);
        const float end = c.xs.back();
        for (std::int32_t step = 0; o->ScriptContext.MovePath.Active != 0; ++step) {
            ASSERT_LT(step, 200);
            const float before = o->Pos.x;
            Move(o);
            if (before + c.walk < end) {
                EXPECT_GE(o->Pos.x - before, c.walk - 1e-3f) << "step " << step;
                EXPECT_LE(o->Pos.x - before, c.walk + c.slack + 1e-3f) << "step " << step;
            } else {
                EXPECT_EQ(o->ScriptContext.MovePath.Active, 0) << "a step that reaches the end arrives";
            }
        }
        EXPECT_FLOAT_EQ(o->Pos.x, end);
        game->Cleanup();
    }
}

// On segments of ordinary length the march is the thousandth-of-a-segment march it always was:
// a fast follower on long curves lands where that march lands, step after step.
TEST_F(ZtScriptPath, SmoothFollowerOnLongCurvesMarchesInThousandthsOfASegment) {
    ZT_OBJECT* o = Still(0, 0);
    Path({{0, 0}, {150, 0}, {150, 150}, {0, 150}, {0, 300}}, QD_PATH::kBezier);
    for (std::int32_t i = 0; i < 5; ++i) {
        path.points[i].CTRLFX = 40;
        path.points[i].CTRLBY = -40;
    }
    Start(o, 1, 400.3f, 1);
    ZT_MOVE_PATH& m = o->ScriptContext.MovePath;
    // The march in steps of 0.001, as it is defined.
    std::int32_t segment = 0;
    double t = 0.0;
    const std::int32_t last = path.points.Count() - 1;
    for (std::int32_t step = 0; m.Active != 0; ++step) {
        ASSERT_LT(step, 50);
        QD_PATH_POS point = path.Evaluate(segment, t);
        for (double walked = 0.0; walked <= m.Speed;) {
            t += 0.001;
            if (t >= 1.0) {
                if (segment + 1 >= last) {
                    t = 1.0;
                    point = path.Evaluate(segment, t);
                    break;
                }
                ++segment;
                t -= 1.0;
            }
            const QD_PATH_POS next = path.Evaluate(segment, t);
            walked += std::hypot(next.x - point.x, next.y - point.y);
            point = next;
        }
        Move(o);
        EXPECT_EQ(std::min(m.Segment, last - 1), segment);
        EXPECT_EQ(m.Progress, static_cast<float>(t));
        EXPECT_NEAR(o->Pos.x, point.x, 1e-3);
        EXPECT_NEAR(o->Pos.y, point.y, 1e-3);
        t = m.Progress; // the march goes on from the stored parameter
    }
    EXPECT_EQ(segment, last - 1);
}

TEST_F(ZtScriptPath, PathSpeedTweenRunsWithThePath) {
    ZT_OBJECT* o = Still(0, 0);
    Path({{0, 0}, {1000, 0}});
    Start(o, 1, 2.0f);
    ZT_MOVE_PATH& m = o->ScriptContext.MovePath;
    m.SpeedActive = 1;
    m.SpeedStart = 2.0f;
    m.SpeedEnd = 6.0f;
    m.SpeedFrames = 2;
    Move(o);
    EXPECT_FLOAT_EQ(m.Speed, 4.0f);
    Move(o);
    EXPECT_FLOAT_EQ(m.Speed, 6.0f);
    EXPECT_EQ(m.SpeedActive, 0);
}

} // namespace zt_script_effects_test
