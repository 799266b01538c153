// Movement commands, run from cells: what each arms and when it lets the task go on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "QD/qd_path.hpp"
#include "QD/interpreter/zt_script_support.hpp"
#include "tests/QD/runtime/busy_script.hpp"
#include "tests/QD/runtime/script_fixture.hpp"
#include "tests/framework/media/test_engine.hpp"

namespace zt_script_move_test {

constexpr std::int8_t kMove = QD_LOGIC_MOVE;
enum : std::int8_t {
    kXY = 0, kPolar = 1, kHoming = 2, kScaling = 3, kRotate = 4, kSpeed = 5, kPath = 6, kStop = 7,
    kPosCond = 8, kOrbit = 9, kJointFK = 10, kPathSpeed = 11,
};

class ZtScriptMove : public ScriptTest {
protected:
    // An object whose task 0 runs one command (waiting for completion when asked) then parks.
    ZT_OBJECT* One(std::int8_t index, std::initializer_list<std::int32_t> params, std::int8_t wait = 0, float x = 100,
                   float y = 100) {
        Sheet(0, 1, 2);
        Put(0, 0, 0, kMove, index, params, QD_LOGIC_OUT_DOWN, wait);
        Park(0, 0, 1);
        return Runner(x, y);
    }
    // One step of the object as the game runs it.
    static void Step(ZT_OBJECT* o) { o->Update(); }
    static bool Done(const ZT_OBJECT* o) { return o->ScriptContext.Task[0].Y == 1; }
};

TEST_F(ZtScriptMove, XYTargetAndForceModes) {
    struct Case {
        std::int32_t toTarget, absolute;
        float endX, vx; // after the first frame of a 2-frame move, with starting velocity (1, 0)
    };
    const Case cases[] = {
        {1, 0, 120, 20}, // relative target: halfway to 140 in this frame's effect pass
        {1, 1, 60, -30}, // absolute target: halfway to 40
        {0, 0, 0, 0.4f}, // force replaces the velocity
        {0, 1, 0, 1.4f}, // force adds to it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.toTarget << c.absolute);
        ZT_OBJECT* o = One(kXY, {0, c.toTarget, c.absolute, 40, 0, 2}, 1, 100, 100);
        o->Vel = {1, 0};
        o->ScriptContext.Update();
        if (c.toTarget != 0) {
            EXPECT_FLOAT_EQ(o->ScriptContext.MoveXY.EndX, c.toTarget != 0 && c.absolute == 0 ? 140.0f : 40.0f);
        }
        EXPECT_FLOAT_EQ(o->Vel.x, c.vx);
        o->ScriptContext.Update(); // the block ends in this frame's effect pass, after the task
        EXPECT_FALSE(Done(o));
        o->ScriptContext.Update();
        EXPECT_TRUE(Done(o));
        game->Cleanup();
    }
}

TEST_F(ZtScriptMove, XYStopsAtTheTargetWhenAsked) {
    ZT_OBJECT* o = One(kXY, {0, 1, 0, 30, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    for (std::int32_t f = 0; f < 3; ++f) {
        Step(o);
    }
    EXPECT_FLOAT_EQ(o->Pos.x, 130);
    EXPECT_NE(o->Vel.x, 0.0f); // the last landing step
    Step(o);
    EXPECT_FLOAT_EQ(o->Vel.x, 0);
    EXPECT_FLOAT_EQ(o->Pos.x, 130);
}

TEST_F(ZtScriptMove, XYRandomRangeDrawsOnlyForUnequalAxes) {
    project.random[0].Seed(11);
    QD_RANDOM copy;
    copy.Seed(11);
    ZT_OBJECT* o = One(kXY, {0, 1, 1, 5, 10, 1, 5, 20, 1});
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(o->ScriptContext.MoveXY.EndX, 5); // X == X2: no draw
    EXPECT_FLOAT_EQ(o->ScriptContext.MoveXY.EndY, static_cast<float>(10 + copy.Next() % 11));
    EXPECT_EQ(project.random[0].Next(), copy.Next());
}

TEST_F(ZtScriptMove, XYFromVariables) {
    ZT_OBJECT* o = One(kXY, {0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 3, 4, 0, 0});
    o->LocalVars[3] = -7;
    o->LocalVars[4] = 9;
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(o->ScriptContext.MoveXY.EndX, -7);
    EXPECT_FLOAT_EQ(o->ScriptContext.MoveXY.EndY, 9);
}

TEST_F(ZtScriptMove, PolarOnceTurnsTheMovingDirection) {
    ZT_OBJECT* o = One(kPolar, {0, 0, 90, 300, 1});
    o->MoveDir = 0;
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.MovePolar.Direction, 16384);
    EXPECT_NEAR(o->Vel.x, -3.0f, 1e-5f);

    game->Cleanup();
    o = One(kPolar, {1, 0, 1, 100, 10}); // one degree per frame
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.MovePolar.Direction, 182);
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.MovePolar.Direction, 364);
}

TEST_F(ZtScriptMove, PolarSpeedModes) {
    struct Case {
        std::initializer_list<std::int32_t> params;
        std::int32_t speed;
    };
    const Case cases[] = {
        {{0, 1, 0, 50, 1}, 250},            // relative: 50 + |v| x 100
        {{0, 0, 0, 50, 1, 0, 1, 0}, 1},     // 50 % of |v| 2
        {{0, 0, 0, 50, 1, 0, 1, 1}, 100},   // |v| x 50
        {{0, 0, 0, -50, 1, 1}, 0},          // clamped to zero
    };
    for (const Case& c : cases) {
        ZT_OBJECT* o = One(kPolar, c.params);
        o->Vel = {0, 2};
        o->ScriptContext.Update();
        EXPECT_EQ(o->ScriptContext.MovePolar.Speed, c.speed);
        game->Cleanup();
    }
}

TEST_F(ZtScriptMove, ScalingRelativeAbsoluteAndFromAVariable) {
    ZT_OBJECT* o = One(kScaling, {1, 50, 1});
    o->Zoom = 0x30000;
    o->ScriptContext.Update();
    EXPECT_EQ(o->Zoom, 0x18000);
    game->Cleanup();
    o = One(kScaling, {0, 50, 1});
    o->ScriptContext.Update();
    EXPECT_EQ(o->Zoom, 0x8000);
    game->Cleanup();
    o = One(kScaling, {0, 50, 1, 0, Pack(1, 2)});
    o->LocalVars[2] = 200;
    o->ScriptContext.Update();
    EXPECT_EQ(o->Zoom, 0x20000);
}

TEST_F(ZtScriptMove, RotateTakesTheShortWayAndAimsAtTargets) {
    ZT_OBJECT* o = One(kRotate, {0, 10, 2});
    o->Angle = ZT_DegreesToUnits(350);
    o->ScriptContext.Update();
    const ZT_MOVE_ROTATE& r = o->ScriptContext.MoveRotate;
    EXPECT_EQ(r.EndAngle - r.StartAngle, 3641); // +20 degrees, not -340
    game->Cleanup();

    Player(100, 200); // straight below
    o = One(kRotate, {0, 0, 1, 1, 0, 1});
    o->Angle = 100;
    o->Vel = {3, 0};
    o->ScriptContext.Update();
    EXPECT_EQ(o->Angle, 0);
    EXPECT_NEAR(o->Vel.y, 3.0f, 1e-5f); // the velocity turned with the image
    EXPECT_EQ(o->MoveDir, 0);
}

TEST_F(ZtScriptMove, SpeedChangesAlongTheDirection) {
    struct Case {
        std::initializer_list<std::int32_t> params;
        float end;
    };
    const Case cases[] = {{{0, 500, 1}, 5}, {{1, 100, 1}, 3}, {{0, 50, 1, 0, 1}, 1}, {{1, -400, 1, 1}, 0}};
    for (const Case& c : cases) {
        ZT_OBJECT* o = One(kSpeed, c.params);
        o->Vel = {2, 0};
        o->ScriptContext.Update();
        EXPECT_FLOAT_EQ(o->ScriptContext.MoveSpeed.EndSpeed, c.end);
        EXPECT_FLOAT_EQ(o->Vel.x, c.end);
        game->Cleanup();
    }
}

TEST_F(ZtScriptMove, PathNeedsTwoPointsAndTakesItsStartFromTheObject) {
    QD_PATH path;
    path.COMPMODE = QD_PATH::kLine;
    path.points.Add(QD_PATH_POINT{});
    ZT_OBJECT* o = One(kPath, {}, 1);
    script.sheets[0].Cell(0, 0)->SetParamRef(4, &path);
    o->ScriptContext.Update();
    EXPECT_TRUE(Done(o)); // one point: nothing runs, the completed-wait ends at once
    game->Cleanup();

    QD_PATH_POINT second;
    second.POSX = 20;
    second.ANG = 90;
    path.points.Add(second);
    path.points[0].ANG = 45;
    path.points[0].SCLX = 2.0f;
    path.UpdateLengths();
    o = One(kPath, {0, 0, 1}, 1, 7, 8);
    script.sheets[0].Cell(0, 0)->SetParamRef(4, &path);
    o->Vel = {0, 1.5f};
    o->ScriptContext.Update();
    const ZT_MOVE_PATH& m = o->ScriptContext.MovePath;
    EXPECT_EQ(m.Active, 1);
    EXPECT_FLOAT_EQ(m.OriginX, 7);
    EXPECT_EQ(m.Angle, 8192);
    EXPECT_FLOAT_EQ(m.Scale, 2.0f);
    EXPECT_FLOAT_EQ(m.Speed, 1.5f);
    EXPECT_FALSE(Done(o));
}

// The smooth follower marches until it has gone its speed; on points that coincide it walks
// nothing and goes on to the path's end. The march is charged to the step's script work: followers
// on the most points a path may hold, among objects whose tasks run at their cell limits, go on
// from where the step's room ran out, the step's cells stay within the limit, and every follower
// arrives in a few steps, with one warning a game.
TEST_F(ZtScriptMove, SmoothPathMarchOnCoincidentPointsStaysWithinTheStepsWork) {
    hvn::test::LogLines log;
    project.MAXNORMAL = 64;
    game = std::make_unique<ZT_GAME>(project);
    game->lists.nextSerial = 1;
    game->scriptServices = &services;
    QD_PATH path;
    path.COMPMODE = QD_PATH::kLine;
    for (std::int32_t i = 0; i < QD_PATH::kMaxPoints; ++i) {
        path.points.Add(QD_PATH_POINT{});
    }
    path.UpdateLengths();
    QD_SCRIPT busy;
    FillBusyScript(busy, 498, [](std::int32_t) { return BusyCell(QD_LOGIC_CTRL, 0); });
    std::vector<ZT_OBJECT*> followers;
    for (std::int32_t i = 0; i < 40; ++i) {
        ZT_OBJECT* o = One(kPath, {0, 0, 1}, 1);
        script.sheets[0].Cell(0, 0)->SetParamRef(4, &path);
        o->Vel = {0, 5};
        o->ScriptContext.Update();
        ASSERT_EQ(o->ScriptContext.MovePath.Active, 1);
        o->ScriptContext.MovePath.Smooth = 1;
        followers.push_back(o);
        if (i % 2 == 0) {
            ASSERT_NE(game->CreateObject(&Character(), &busy), nullptr); // 15,984 cells a step
        }
    }
    const auto arrived = [&followers] {
        return std::all_of(followers.begin(), followers.end(),
                           [](const ZT_OBJECT* o) { return o->ScriptContext.MovePath.Active == 0; });
    };
    std::int32_t steps = 0;
    for (; !arrived(); ++steps) {
        ASSERT_LT(steps, 40);
        game->scriptWork.BeginStep();
        game->scriptWork.BeginPass(game->lists.objects);
        StepAll();
        EXPECT_LE(game->scriptWork.CellsThisStep(), ZT_SCRIPT_WORK::kStepCells + ZT_SCRIPT_WORK::kObjectCells);
    }
    EXPECT_GT(steps, 1) << "the step's room ran out";
    for (const ZT_OBJECT* o : followers) {
        EXPECT_EQ(o->ScriptContext.MovePath.Segment, QD_PATH::kMaxPoints - 1);
    }
    std::int32_t warnings = 0;
    for (const auto& line : log.lines(hvn::LogKind::Warning)) {
        warnings += line.starts_with(U"A path follower") ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
}

// A rotation toward the parent in the parent's frame takes off the angle of each ancestor, the
// nearest 64 of them at most: a cell's walk up the chain is bounded whatever its depth.
TEST_F(ZtScriptMove, RotateInTheParentFrameCountsAtMost64Ancestors) {
    project.MAXNORMAL = 200;
    game = std::make_unique<ZT_GAME>(project);
    game->lists.nextSerial = 1;
    game->scriptServices = &services;
    for (const std::int32_t depth : {1, 10, 64, 65, 150}) {
        SCOPED_TRACE(depth);
        // Each new object is the child of the one before.
        ZT_OBJECT* above = nullptr;
        for (std::int32_t i = 0; i < depth; ++i) {
            ZT_OBJECT* up = Spawn(Character(), 100, 200);
            up->World.Pos = up->Pos;
            up->Angle = 100;
            up->ParentId = above != nullptr ? static_cast<std::int32_t>(above->Serial) : 0;
            above = up;
        }
        ZT_OBJECT* o = One(kRotate, {0, 0, 10, 2, 0, 0, 0, 0, 1}); // toward the parent, in its frame
        o->ParentId = static_cast<std::int32_t>(above->Serial);
        const std::int32_t toParent = ZT_DirectionTo(o->World.Pos.x, o->World.Pos.y, *above);
        const std::int64_t before = game->search.visits;
        o->ScriptContext.Update();
        EXPECT_LE(game->search.visits - before, 64);
        const std::int32_t counted = std::min(depth, 64);
        const auto end = static_cast<std::int32_t>((static_cast<std::uint32_t>(toParent) - 100u * static_cast<std::uint32_t>(counted)) & 0xFFFF);
        EXPECT_EQ(o->ScriptContext.MoveRotate.EndAngle, end > 32767 ? end - 65536 : end);
        game->Cleanup();
        game->lists.nextSerial = 1;
    }
}

TEST_F(ZtScriptMove, PathSpeedStartsFromThePathSpeed) {
    ZT_OBJECT* o = One(kPathSpeed, {1, 100, 4, 0, 0, 1});
    o->ScriptContext.MovePath.Speed = 2.0f;
    o->ScriptContext.Update();
    const ZT_MOVE_PATH& m = o->ScriptContext.MovePath;
    EXPECT_EQ(m.SpeedActive, 1); // advanced only while the path runs
    EXPECT_FLOAT_EQ(m.SpeedEnd, 3.0f);
    EXPECT_EQ(m.Smooth, 1);
}

TEST_F(ZtScriptMove, StopClearsTheNamedBlocksOnly) {
    ZT_OBJECT* o = One(kStop, {0, 0, 0, 0, 0, 0, 0, 1});
    ZT_SCRIPT& s = o->ScriptContext;
    s.MovePolar = {1, 0, 100, 0, 0, 0, 0};
    o->Vel = {3, 3};
    s.Update();
    EXPECT_EQ(s.MovePolar.Active, 1); // "Set speed to 0" alone leaves it running
    game->Cleanup();

    o = One(kStop, {1, 1, 1, 1, 1, 1, 1, 0, 1, 1});
    ZT_SCRIPT& t = o->ScriptContext;
    t.MoveXY.Active = t.MovePolar.Active = t.MoveHoming.Active = t.MoveScaling.Active = 1;
    t.MoveRotate.Active = t.MoveSpeed.Active = t.MovePath.Active = t.MoveOrbit.Active = 1;
    t.MovePath.SpeedActive = 1;
    t.Update();
    EXPECT_EQ(t.MoveXY.Active + t.MovePolar.Active + t.MoveHoming.Active + t.MoveScaling.Active +
                  t.MoveRotate.Active + t.MoveSpeed.Active + t.MovePath.Active + t.MoveOrbit.Active,
              0);
    EXPECT_EQ(t.MovePath.SpeedActive, 1);
    EXPECT_EQ(services.fkStops, 1);
}

TEST_F(ZtScriptMove, PositionConditionTable) {
    struct Case {
        std::int32_t condition;
        float tx, ty;
        bool right;
    };
    const Case cases[] = {
        {0, 100, 50, true},  {0, 100, 100, false}, {1, 100, 100, false}, {1, 100, 150, true},
        {2, 50, 100, true},  {3, 150, 100, true},  {4, 50, 50, true},    {5, 150, 50, true},
        {6, 50, 150, true},  {7, 150, 150, true},  {7, 150, 50, false},  {8, 103, 104, true},
        {8, 106, 108, false}, {9, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.condition);
        Player(c.tx, c.ty);
        Sheet(0, 2, 2);
        Put(0, 0, 0, kMove, kPosCond, {0, 0, 6, c.condition});
        Put(0, 1, 0, QD_LOGIC_CTRL, 8, {0, 0, 1, 1, 1}, QD_LOGIC_OUT_STOP);
        Park(0, 0, 1);
        ZT_OBJECT* o = Runner(100, 100);
        o->ScriptContext.Update();
        EXPECT_EQ(o->Signals[1].Value, c.right ? 1 : 0);
        game->Cleanup();
    }
}

TEST_F(ZtScriptMove, OrbitStartsWhereTheObjectIsAndEndsAtItsAngle) {
    ZT_OBJECT* target = Player(100, 100);
    ZT_OBJECT* o = One(kOrbit, {90, 0, 1, 1, 4, 0, 0, 1}, 1, 100, 50); // a quarter turn, same distance
    o->World.Angle = 500;
    o->ScriptContext.Update();
    o->Pos.x += o->Vel.x;
    o->Pos.y += o->Vel.y;
    const float a = static_cast<float>(16384 / 4) * 9.58738e-5f;
    EXPECT_NEAR(o->Pos.x, 100 + std::sin(a) * 50, 1e-3f);
    EXPECT_NEAR(o->Pos.y, 100 - std::cos(a) * 50, 1e-3f);
    EXPECT_EQ(o->Angle, 500 + 4096);
    for (std::int32_t f = 0; f < 3; ++f) {
        o->World.Pos = o->Pos;
        o->ScriptContext.Update();
        o->Pos.x += o->Vel.x;
        o->Pos.y += o->Vel.y;
    }
    EXPECT_NEAR(o->Pos.x, 150, 1e-3f);
    EXPECT_NEAR(o->Pos.y, 100, 1e-3f);
    o->ScriptContext.Update();
    EXPECT_TRUE(Done(o));
    (void)target;
}

TEST_F(ZtScriptMove, OrbitWithoutATargetRunsItsFramesWithoutMoving) {
    ZT_OBJECT* o = One(kOrbit, {90, 10, 0, 0, 2, 1}, 1); // the parent, which it has not
    o->Vel = {0.5f, 0};
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(o->Vel.x, 0.5f);
    o->ScriptContext.Update();
    o->ScriptContext.Update();
    EXPECT_TRUE(Done(o));
}

TEST_F(ZtScriptMove, HomingCommandArmsTheBlock) {
    ZT_OBJECT* o = One(kHoming, {0, 5, 1, 200, 300, 20, 3});
    o->Vel = {0, 1};
    o->ScriptContext.Update();
    const ZT_MOVE_HOMING& h = o->ScriptContext.MoveHoming;
    EXPECT_EQ(h.TargetKind, 5);
    EXPECT_EQ(h.ChildSlot, 3);
    EXPECT_FLOAT_EQ(h.Speed, 3.0f);
    EXPECT_NEAR(h.MaxTurn, 3 * 0.017453292f, 1e-6f);
}

TEST_F(ZtScriptMove, JointFKGoesThroughTheServices) {
    services.jointIds = {0, 0};
    ZT_OBJECT* o = One(kJointFK, {Pack(1, 30), Pack(45, 1), Pack(12, 0), Pack(50, 25), 100}, 1);
    services.fkActive = true;
    o->ScriptContext.Update();
    ASSERT_EQ(services.fk.size(), 1u);
    EXPECT_EQ(services.fk[0].Joint, 1);
    EXPECT_EQ(services.fk[0].Frames, 30);
    EXPECT_NEAR(services.fk[0].Angle, 45 * 0.017453292f, 1e-6f);
    EXPECT_TRUE(services.fk[0].RelativeAngle);
    EXPECT_FLOAT_EQ(services.fk[0].Factors[2], 1.0f);
    EXPECT_FALSE(Done(o));
    services.fkActive = false;
    o->ScriptContext.Update();
    EXPECT_TRUE(Done(o));
    game->Cleanup();

    o = One(kJointFK, {Pack(2, 30)}, 1); // no such joint: completed at once
    o->ScriptContext.Update();
    EXPECT_TRUE(Done(o));
    EXPECT_EQ(services.fk.size(), 1u);
}

} // namespace zt_script_move_test
