// The task-script context and its step: task starts, the wait rule, phases, exits and the cell
// limit.
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_step_test {

constexpr std::int8_t kCtrl = QD_LOGIC_CTRL;
constexpr std::int32_t kSendSig = 8;
constexpr std::int32_t kAdd = 1;

class ZtScriptStep : public ScriptTest {
protected:
    // "Send sig." adding 1 to signal slot `slot` of this object: counts Enter calls.
    QD_LOGIC& Count(std::int32_t n, std::int32_t x, std::int32_t y, std::int32_t slot = 0,
                    std::uint8_t outdir = QD_LOGIC_OUT_DOWN, std::int8_t wait = 0, std::int32_t frame = 0) {
        return Put(n, x, y, kCtrl, kSendSig, {0, 0, slot, 1, kAdd}, outdir, wait, frame);
    }
    std::int32_t Signal(const ZT_OBJECT* o, std::int32_t slot = 0) const {
        return o->Signals[static_cast<std::size_t>(slot)].Value;
    }
};

TEST_F(ZtScriptStep, InitStartsTaskZeroAndAutostartSheetsWithGates) {
    Sheet(0, 1, 2).AUTOSTART = false; // task 0 starts whatever its flag
    Park(0, 0, 0);
    Sheet(3, 1, 1, 0, 0, true);
    Park(3, 0, 0);
    Sheet(4, 1, 1, QD_SHEET::kNoGate, 0, true); // no gate: stays off
    Sheet(5, 1, 1, 0, 0, false);
    ZT_OBJECT* o = Runner();
    ASSERT_NE(o, nullptr);
    const ZT_SCRIPT& s = o->ScriptContext;
    EXPECT_EQ(s.Task[0].Active, 1);
    EXPECT_EQ(s.Task[3].Active, 1);
    EXPECT_EQ(s.Task[4].Active, 0);
    EXPECT_EQ(s.Task[5].Active, 0);
    EXPECT_EQ(s.Task[0].BoundY, 2);

    o->ScriptContext.StartTask(4, false); // "Task run" on a sheet without a gate does nothing
    EXPECT_EQ(s.Task[4].Active, 0);
    o->ScriptContext.StartTask(16, false); // out of range: ignored
    o->ScriptContext.StartTask(-1, true);
}

TEST_F(ZtScriptStep, NoScriptRunsNothing) {
    ZT_OBJECT* o = game->CreateObject(&Character());
    EXPECT_FALSE(o->ScriptContext.Update());
    o->ScriptContext.StartTask(0, false);
    EXPECT_EQ(o->ScriptContext.Task[0].Active, 0);
}

TEST_F(ZtScriptStep, WaitFrameThreeIsEnterRunThenRunsThenRunLeave) {
    Sheet(0, 1, 3);
    Count(0, 0, 0, 0, QD_LOGIC_OUT_DOWN, 2, 3);
    Count(0, 0, 1, 1); // reached once the wait is over
    Park(0, 0, 2);
    ZT_OBJECT* o = Runner();
    const ZT_SCRIPT_TASK& t = o->ScriptContext.Task[0];
    for (std::int32_t frame = 1; frame <= 3; ++frame) {
        o->ScriptContext.Update();
        EXPECT_EQ(Signal(o), 1) << frame;    // entered once
        EXPECT_EQ(t.Wait, 3 - frame) << frame; // one Run call per frame
        EXPECT_EQ(t.Y, 0) << frame;
        EXPECT_EQ(Signal(o, 1), 0) << frame;
    }
    o->ScriptContext.Update(); // frame 4: the last Run finishes, Leave, and the task goes on
    EXPECT_EQ(t.Y, 2);
    EXPECT_EQ(Signal(o, 1), 1);
}

TEST_F(ZtScriptStep, WaitRuleTable) {
    struct Case {
        std::int8_t wait;
        std::int32_t frame;
        std::int32_t var;
        std::int32_t framesOnCell; // frames before the task moves on; 0: never within 10
    };
    const Case cases[] = {
        {0, 5, 0, 1}, {2, 0, 0, 1}, {2, 2, 0, 3}, {2, -4, 0, 1}, {3, 99, 4, 5}, {1, 0, 0, 0}, {7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "WAIT " << int(c.wait) << " FRAME " << c.frame);
        Sheet(0, 1, 2);
        QD_LOGIC& cell = Put(0, 0, 0, kCtrl, 0, {}, QD_LOGIC_OUT_DOWN, c.wait, c.frame); // "Nop"
        cell.WORK = 7;
        Park(0, 0, 1);
        ZT_OBJECT* o = Runner();
        o->LocalVars[7] = c.var;
        std::int32_t moved = 0;
        for (std::int32_t frame = 1; frame <= 10 && moved == 0; ++frame) {
            o->ScriptContext.Update();
            o->LocalVars[7] = 100; // read once, when the counter is loaded
            moved = o->ScriptContext.Task[0].Y == 1 ? frame : 0;
        }
        EXPECT_EQ(moved, c.framesOnCell);
        game->Cleanup();
    }
}

TEST_F(ZtScriptStep, CellLimitTripsAfter999VisitsWithTheTaskNumber) {
    Sheet(0, 1, 1);
    Park(0, 0, 0);
    Sheet(6, 1, 5, 0, 0, true);
    for (std::int32_t y = 0; y < 5; ++y) {
        Count(6, 0, y);
    }
    ZT_OBJECT* o = Runner();
    o->ScriptContext.MoveScaling = {1, 0x10000, 0x20000, 10, 0, 0};
    EXPECT_FALSE(o->ScriptContext.Update());
    EXPECT_EQ(g_RuntimeError.Kind, 0);
    EXPECT_EQ(g_RuntimeError.Detail, 6);
    EXPECT_EQ(g_RuntimeError.Guid, 4321);
    EXPECT_EQ(Signal(o), 999);
    EXPECT_EQ(o->ScriptContext.MoveScaling.Count, 0); // the effect pass was skipped
    EXPECT_EQ(o->ScriptContext.Task[6].Active, 1);    // and the task goes on next frame
}

TEST_F(ZtScriptStep, ExitNoneRunsTheCellOncePerFrame) {
    Sheet(0, 1, 2);
    Count(0, 0, 0, 0, QD_LOGIC_OUT_STOP);
    ZT_OBJECT* o = Runner();
    for (std::int32_t frame = 1; frame <= 3; ++frame) {
        o->ScriptContext.Update();
        EXPECT_EQ(Signal(o), frame);
    }
    EXPECT_EQ(o->ScriptContext.Task[0].Phase, ZT_PHASE_ENTER);
}

TEST_F(ZtScriptStep, EmptyCellsPassDownwardAndWrapToTheGate) {
    Sheet(0, 3, 3, 1, 0);
    Count(0, 1, 0, 0, QD_LOGIC_OUT_RIGHT); // right to (2, 0)
    script.sheets[0].Cell(2, 0)->OUTDIR = QD_LOGIC_OUT_RIGHT; // empty: still goes down
    Put(0, 2, 1, kCtrl, 0, {}, QD_LOGIC_OUT_RIGHT, 2, 1); // "Nop", right off the edge: back to the gate
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update(); // gate, (2, 0), (2, 1), wrap, gate again ... until the Nop waits
    const ZT_SCRIPT_TASK& t = o->ScriptContext.Task[0];
    EXPECT_EQ(t.X, 2);
    EXPECT_EQ(t.Y, 1);
    EXPECT_EQ(Signal(o), 1);
    o->ScriptContext.Update();
    EXPECT_EQ(Signal(o), 2); // wrapped onto the gate and round again
}

TEST_F(ZtScriptStep, RightAtTheLastColumnGoesToTheGate) {
    Sheet(0, 2, 3, 0, 0);
    Put(0, 0, 1, kCtrl, 13, {100}); // "Random" 100 %: always right
    Put(0, 1, 1, kCtrl, 13, {100});  // right again: past the last column
    Count(0, 0, 2);
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update();
    // Gate, Random, Random, gate, ... never reaching the counter below; the limit ends the frame.
    EXPECT_EQ(Signal(o), 0);
    EXPECT_EQ(g_RuntimeError.Kind, 0);
    EXPECT_EQ(g_RuntimeError.Detail, 0);
}

TEST_F(ZtScriptStep, AbortSkipsLaterTasksAndEffectsThenLeavesAndReenters) {
    Sheet(0, 1, 2);
    Put(0, 0, 0, QD_LOGIC_LABEL, 0, {77}); // constant label that does not exist: abort
    Sheet(2, 1, 1, 0, 0, true);
    Count(2, 0, 0, 0, QD_LOGIC_OUT_STOP);
    ZT_OBJECT* o = Runner();
    o->ScriptContext.MoveScaling = {1, 0x10000, 0x20000, 10, 0, 0};
    EXPECT_TRUE(o->ScriptContext.Update());
    EXPECT_EQ(g_RuntimeError.Kind, 1);
    EXPECT_EQ(g_RuntimeError.Detail, 77);
    EXPECT_EQ(Signal(o), 0);
    EXPECT_EQ(o->ScriptContext.MoveScaling.Count, 0);
    EXPECT_EQ(o->ScriptContext.Task[0].Phase, ZT_PHASE_LEAVE);
    EXPECT_TRUE(o->ScriptContext.Update()); // left, entered again, aborted again
    EXPECT_EQ(o->ScriptContext.Task[0].Phase, ZT_PHASE_LEAVE);
}

TEST_F(ZtScriptStep, ATaskStartedByALowerTaskRunsInTheSameFrame) {
    Sheet(0, 1, 1);
    Park(0, 0, 0);
    Sheet(3, 1, 3, 0, 0, true);
    Put(3, 0, 0, kCtrl, 6, {5, 1}); // "Task run" 5 from the beginning
    Put(3, 0, 1, kCtrl, 6, {1, 1}); // "Task run" 1
    Park(3, 0, 2);
    for (std::int32_t n : {1, 5}) {
        Sheet(n, 1, 1);
        Count(n, 0, 0, n, QD_LOGIC_OUT_STOP);
    }
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update();
    EXPECT_EQ(Signal(o, 5), 1); // higher than 3: this frame
    EXPECT_EQ(Signal(o, 1), 0); // lower: from the next frame
    o->ScriptContext.Update();
    EXPECT_EQ(Signal(o, 1), 1);
}

TEST_F(ZtScriptStep, OutOfTableCellsRunAsNothing) {
    Sheet(0, 1, 2);
    Put(0, 0, 0, 99, 0);
    Put(0, 0, 1, QD_LOGIC_CTRL, 40);
    QD_LOGIC odd;
    odd.GROUP = -3;
    EXPECT_EQ(ZT_SCRIPT::Lookup(odd), &ZT_SCRIPT::CmdNone);
    ZT_OBJECT* o = Runner();
    EXPECT_FALSE(o->ScriptContext.Update());
    EXPECT_EQ(g_RuntimeError.Kind, 0); // walked round until the limit, harmlessly
}

TEST_F(ZtScriptStep, A127ColumnSheetWalksToItsLastColumn) {
    Sheet(0, 127, 1);
    for (std::int32_t x = 0; x < 126; ++x) {
        Put(0, x, 0, kCtrl, 0, {}, QD_LOGIC_OUT_RIGHT);
    }
    Put(0, 126, 0, kCtrl, 0, {}, QD_LOGIC_OUT_RIGHT, 1);
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Task[0].X, 126);
}

} // namespace zt_script_step_test
