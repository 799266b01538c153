// Flow-control commands: labels, loops, branches, flags, tasks and signals.
#include <vector>

#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_flow_test {

constexpr std::int8_t kCtrl = QD_LOGIC_CTRL;
// These numbers go to Put as the index beside kCtrl and choose the command a cell runs, so they
// must match the interpreter's own numbering. They aren't consecutive: 11 and 12 have no name
// here.
enum : std::int8_t {
    kNop = 0, kDestroy = 1, kLoopIn = 2, kLoopOut = 3, kConditions = 4, kFlag = 5, kTaskRun = 6,
    kTaskStop = 7, kSend = 8, kRecv = 9, kClear = 10, kRandom = 13, kLife = 14,
};

// The tests share one pattern: lay out a sheet of cells, create an object with Runner, set its
// fields, call ScriptContext.Update once per frame and read back what the script did. Signals
// serve as the probe, since a counter cell leaves a number in a slot of the object itself.
class ZtScriptFlow : public ScriptTest {
protected:
    // A counter cell sends the value 1 to the running object in mode 1, which adds, so a slot
    // holds how often its cell ran. The default direction ends the path there; a counter inside a
    // longer path needs QD_LOGIC_OUT_DOWN.
    QD_LOGIC& Count(std::int32_t n, std::int32_t x, std::int32_t y, std::int32_t slot,
                    std::uint8_t outdir = QD_LOGIC_OUT_STOP) {
        return Put(n, x, y, kCtrl, kSend, {0, 0, slot, 1, 1}, outdir);
    }
    std::int32_t Signal(const ZT_OBJECT* o, std::int32_t slot) const {
        return o->Signals[static_cast<std::size_t>(slot)].Value;
    }

    // A 2 x 2 sheet with the branch cell on the gate: right counts slot 1, down counts slot 2.
    ZT_OBJECT* BranchSheet(std::int8_t index, std::initializer_list<std::int32_t> params) {
        Sheet(0, 2, 2);
        Put(0, 0, 0, kCtrl, index, params);
        Count(0, 1, 0, 1);
        Count(0, 0, 1, 2);
        return Runner();
    }
    // 1 branched right, 2 went down, 0 still on the cell.
    std::int32_t Way(ZT_OBJECT* o) {
        o->ScriptContext.Update();
        return Signal(o, 1) != 0 ? 1 : Signal(o, 2) != 0 ? 2 : 0;
    }
};

TEST_F(ZtScriptFlow, LabelInJumpsToTheFirstOutRowByRow) {
    Sheet(0, 3, 3);
    Put(0, 0, 0, QD_LOGIC_LABEL, 0, {5}, QD_LOGIC_OUT_DOWN);
    // Row 1 comes before row 2, so this label wins although its column, 2, is further right than
    // column 1 of the other. Its way down leads to the counter at (2, 2).
    Put(0, 2, 1, QD_LOGIC_LABEL, 1, {5}, QD_LOGIC_OUT_DOWN); // first in row order
    Put(0, 1, 2, QD_LOGIC_LABEL, 1, {5}, QD_LOGIC_OUT_DOWN);
    Count(0, 2, 2, 1);
    Count(0, 1, 1, 2); // would follow the lower label
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update();
    EXPECT_EQ(Signal(o, 1), 1);
    EXPECT_EQ(Signal(o, 2), 0);
}

// The jump takes the first label of its number in row order, whichever cells hold labels.
TEST_F(ZtScriptFlow, LabelInTakesTheFirstLabelOfItsNumberInRowOrder) {
    struct Label {
        std::int32_t x, y, number;
    };
    struct Case {
        const char* name;
        std::vector<Label> labels; // x within 0..2: label i sends signal slot i + 1 from the cell to its right
        // An index into labels, which is placement order and not row order. In the last case it is
        // 2: the label placed third sits in row 1, above the two in row 3.
        std::int32_t taken;        // the label jumped to
    };
    const Case cases[] = {
        {"one label", {{2, 3, 7}}, 0},
        {"a lower number first", {{0, 1, 6}, {2, 2, 7}}, 1},
        {"a higher number first", {{0, 1, 8}, {2, 2, 7}}, 1},
        {"the earlier row wins over the left column", {{2, 1, 7}, {0, 2, 7}}, 0},
        {"the left wins in one row", {{0, 2, 7}, {2, 2, 7}}, 0},
        {"placed last, found first", {{1, 3, 7}, {2, 3, 5}, {1, 1, 7}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Four columns leave room for a counter to the right of a label in column 2.
        Sheet(0, 4, 4);
        Put(0, 0, 0, QD_LOGIC_LABEL, 0, {7}, QD_LOGIC_OUT_DOWN);
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            const Label& l = c.labels[i];
            Put(0, l.x, l.y, QD_LOGIC_LABEL, 1, {l.number}, QD_LOGIC_OUT_RIGHT);
            Count(0, l.x + 1, l.y, static_cast<std::int32_t>(i) + 1);
        }
        ZT_OBJECT* o = Runner();
        o->ScriptContext.Update();
        for (std::size_t i = 0; i < c.labels.size(); ++i) {
            // Slots of labels not taken must still be 0, which also catches a jump that runs more
            // than one label.
            EXPECT_EQ(Signal(o, static_cast<std::int32_t>(i) + 1), static_cast<std::int32_t>(i) == c.taken ? 1 : 0)
                << "label " << i;
        }
        game->KillObject(o);
        game->FreeKilled();
    }
}

// A jump costs the same on the largest sheet as on a small one: the label is looked up, not
// searched for cell by cell.
TEST_F(ZtScriptFlow, LabelInDoesNotScanTheSheet) {
    constexpr std::int32_t side = QD_SHEET::kMaxSide;
    Sheet(0, side, side);
    Put(0, 0, 0, QD_LOGIC_LABEL, 0, {3}, QD_LOGIC_OUT_DOWN);
    // The last row and next to last column put the label near the very end of a row-by-row scan,
    // while leaving one cell for its counter.
    Put(0, side - 2, side - 1, QD_LOGIC_LABEL, 1, {3}, QD_LOGIC_OUT_RIGHT);
    Count(0, side - 1, side - 1, 1);
    ZT_OBJECT* o = Runner();
    // The visit counter keeps running across calls, so the cost of the jump is the difference
    // around one Update. The limit of 16 is a small constant that doesn't grow with side.
    const std::int64_t before = game->search.visits;
    o->ScriptContext.Update();
    EXPECT_EQ(Signal(o, 1), 1);
    EXPECT_LE(game->search.visits - before, 16);
}

TEST_F(ZtScriptFlow, LabelFromAMissingVariableMovesDown) {
    Sheet(0, 1, 2);
    // The third parameter makes the label number come from a variable, and the fourth names that
    // variable. Variable 9 holds 12, a label this sheet doesn't have, so the task goes down
    // despite the cell's direction being right.
    Put(0, 0, 0, QD_LOGIC_LABEL, 0, {0, 0, 1, 9}, QD_LOGIC_OUT_RIGHT); // label from variable 9
    Count(0, 0, 1, 1);
    ZT_OBJECT* o = Runner();
    o->LocalVars[9] = 12;
    EXPECT_FALSE(o->ScriptContext.Update());
    EXPECT_EQ(Signal(o, 1), 1);
    // A missing label is no runtime error: Kind is still -1, whereas the endless restart tested
    // further down sets it to 0.
    EXPECT_EQ(g_RuntimeError.Kind, -1);
}

TEST_F(ZtScriptFlow, LoopRunsItsBodyCountTimesAndAtLeastOnce) {
    // Pairs of requested count and expected runs. The count is checked at the loop's end, after
    // the body has run, so 0 and -5 still give one run.
    const std::pair<std::int32_t, std::int32_t> cases[] = {{3, 3}, {1, 1}, {0, 1}, {-5, 1}};
    for (auto [count, runs] : cases) {
        SCOPED_TRACE(count);
        Sheet(0, 1, 5);
        // The parameters are the loop number and the count. The loop end in row 3 must carry the
        // same number, 2, to close this loop.
        Put(0, 0, 1, kCtrl, kLoopIn, {2, count});
        Count(0, 0, 2, 1, QD_LOGIC_OUT_DOWN);
        Put(0, 0, 3, kCtrl, kLoopOut, {2});
        Park(0, 0, 4);
        ZT_OBJECT* o = Runner();
        o->ScriptContext.Update();
        EXPECT_EQ(Signal(o, 1), runs);
        game->Cleanup();
    }
}

TEST_F(ZtScriptFlow, LoopFromAVariableAndOutOfRangeLoopNumbers) {
    Sheet(0, 1, 5);
    // With the third parameter at 1 the count comes from variable 4, here 2, and the literal 99 is
    // ignored.
    Put(0, 0, 1, kCtrl, kLoopIn, {0, 99, 1, 4});
    Count(0, 0, 2, 1, QD_LOGIC_OUT_DOWN);
    Put(0, 0, 3, kCtrl, kLoopOut, {0});
    Park(0, 0, 4);
    ZT_OBJECT* o = Runner();
    o->LocalVars[4] = 2;
    o->ScriptContext.Update();
    EXPECT_EQ(Signal(o, 1), 2);

    Sheet(0, 1, 2);
    // Loop number 16 is out of range. The loop start lets the task through, but the loop end holds
    // it: the task stays in row 1, still in the run phase.
    Put(0, 0, 0, kCtrl, kLoopIn, {16, 3});
    Put(0, 0, 1, kCtrl, kLoopOut, {16}); // waits on the cell
    ZT_OBJECT* p = Runner();
    p->ScriptContext.Update();
    EXPECT_EQ(p->ScriptContext.Task[0].Y, 1);
    EXPECT_EQ(p->ScriptContext.Task[0].Phase, ZT_PHASE_RUN);
}

TEST_F(ZtScriptFlow, BranchTable) {
    struct Case {
        const char* what;
        std::int8_t index;
        // For conditions these are the comparison (0 equal, 1 not equal, 2 greater, 3 less), the
        // value to read (0 is ParamA) and the number to compare with. For random it is the chance
        // in percent. For life it is a percentage, then a flag to wait on the cell rather than go
        // down. Life at or below the percentage branches right: 30 of 100 passes at 30 but not at
        // 29.
        std::initializer_list<std::int32_t> params;
        std::int32_t paramA, life, maxLife;
        std::int32_t way;
    };
    const Case cases[] = {
        {"ParamA == 4", kConditions, {0, 0, 4}, 4, 0, 0, 1},
        {"ParamA != 4", kConditions, {1, 0, 4}, 4, 0, 0, 2},
        {"ParamA > 3", kConditions, {2, 0, 3}, 4, 0, 0, 1},
        {"ParamA < 3", kConditions, {3, 0, 3}, 4, 0, 0, 2},
        {"ParamA > 4 at 4", kConditions, {2, 0, 4}, 4, 0, 0, 2},
        {"ParamA < 4 at 4", kConditions, {3, 0, 4}, 4, 0, 0, 2},
        {"ParamA < 5", kConditions, {3, 0, 5}, 4, 0, 0, 1},
        {"unknown comparison", kConditions, {7, 0, 4}, 4, 0, 0, 2},
        {"value 5 reads 0", kConditions, {0, 5, 0}, 4, 0, 0, 1},
        {"random 0 %", kRandom, {0}, 0, 0, 0, 2},
        {"random 100 %", kRandom, {100}, 0, 0, 0, 1},
        {"life 30 % at 30", kLife, {30}, 0, 30, 100, 1},
        {"life 30 % at 29", kLife, {29}, 0, 30, 100, 2},
        {"life waits", kLife, {29, 1}, 0, 30, 100, 0},
        {"no max life", kLife, {0}, 0, 30, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZT_OBJECT* o = BranchSheet(c.index, c.params);
        // The fields can be set after the object is made because the branch cell reads them during
        // Update, which Way calls.
        o->ParamA = c.paramA;
        o->Life = c.life;
        o->MaxLife = c.maxLife;
        EXPECT_EQ(Way(o), c.way);
        game->Cleanup();
    }
}

TEST_F(ZtScriptFlow, RandomFollowsTheGameGenerator) {
    auto run = [this] {
        // Seeding inside the lambda starts both runs from the same generator state, so the two
        // lists must match result for result.
        project.random[0].Seed(99);
        std::vector<std::int32_t> ways;
        for (std::int32_t i = 0; i < 200; ++i) {
            ways.push_back(Way(BranchSheet(kRandom, {50})));
            game->Cleanup();
        }
        return ways;
    };
    const std::vector<std::int32_t> first = run();
    EXPECT_EQ(first, run());
    const auto right = std::count(first.begin(), first.end(), 1);
    // At 50 % about 100 of the 200 should go right, and 61 to 139 is accepted. Were the generator
    // reset between rounds, all results would be the same and the count would be 0 or 200, outside
    // these limits.
    EXPECT_GT(right, 60);
    EXPECT_LT(right, 140);
}

TEST_F(ZtScriptFlow, FlagTable) {
    struct Case {
        // Mode 0 clears the flag, 1 sets it and 2 copies between the flag and variable 6. In mode
        // 2, transfer 1 copies the variable to the flag and 0 copies the flag to the variable; var
        // is the variable's value beforehand.
        std::int32_t flag, mode, var, transfer;
        std::uint32_t before, after;
        std::int32_t varAfter;
    };
    // Flag 17 covers two bits of Attrib. As a variable, bit 0 stands for bit 17 and bit 1 for bit
    // 23, so both set reads as 3, and writing 2 sets just bit 23. Flag 24 turns on bit 17 alone.
    const std::uint32_t b17 = 1u << 17, b23 = 1u << 23;
    const Case cases[] = {
        {17, 1, 0, 0, 0, b17 | b23, 0},
        {24, 1, 0, 0, 0, b17, 0},
        {3, 1, 0, 0, 0, 1u << 3, 0},
        {17, 0, 0, 0, b17 | b23 | 1u, 1u, 0},
        {17, 2, 2, 1, 0, b23, 2},      // variable bit 1 -> bit 23
        {9, 2, 1, 1, 0, 1u << 9, 1},    // variable not 0 -> on
        {17, 2, 0, 0, b17 | b23, b17 | b23, 3},
        {24, 2, 0, 0, b17, b17, 1},
        {5, 2, 7, 0, 0, 0, 0},          // stores 0
        {5, 9, 0, 0, 0, 0, 0},          // unknown mode
        {40, 1, 0, 0, 0, 0, 0},         // no such flag
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.flag << " mode " << c.mode);
        Sheet(0, 1, 2);
        Put(0, 0, 0, kCtrl, kFlag, {c.flag, c.mode, 6, c.transfer});
        Park(0, 0, 1);
        ZT_OBJECT* o = Runner();
        o->Attrib = c.before;
        o->LocalVars[6] = c.var;
        o->ScriptContext.Update();
        EXPECT_EQ(o->Attrib, c.after);
        EXPECT_EQ(o->LocalVars[6], c.varAfter);
        game->Cleanup();
    }
}

TEST_F(ZtScriptFlow, FlagFourteenRegistersTheLifeGaugeObject) {
    Sheet(0, 1, 3);
    // The wait splits the two cells over two frames. Without it, on and off would both run in the
    // first Update and the registered object could not be observed.
    Put(0, 0, 0, kCtrl, kFlag, {14, 1}, QD_LOGIC_OUT_DOWN, 2, 1); // on, then a frame's wait
    Put(0, 0, 1, kCtrl, kFlag, {14, 0});
    Park(0, 0, 2);
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update();
    EXPECT_EQ(game->lists.lifeGaugeObject, o);
    o->ScriptContext.Update();
    EXPECT_EQ(game->lists.lifeGaugeObject, nullptr);
}

TEST_F(ZtScriptFlow, TaskRunOnItselfRestartsAtTheGateOrSpinsWhenResuming) {
    Sheet(0, 1, 3);
    Count(0, 0, 0, 1, QD_LOGIC_OUT_DOWN);
    // This wait keeps the self-restart from looping within one frame: each pass through the sheet
    // stops here until the next Update.
    Put(0, 0, 1, kCtrl, kNop, {}, QD_LOGIC_OUT_DOWN, 2, 1);
    // The parameters are the task number and whether to restart at the gate. StartTask takes its
    // flag the other way round, with true meaning resume.
    Put(0, 0, 2, kCtrl, kTaskRun, {0, 1}); // restart itself
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update();
    EXPECT_EQ(Signal(o, 1), 1);
    o->ScriptContext.Update(); // past the wait, restarted, counted again in this frame
    EXPECT_EQ(Signal(o, 1), 2);
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 1);

    Sheet(0, 1, 2);
    Put(0, 0, 0, kCtrl, kTaskRun, {0, 0}); // resume itself: re-enters this cell for ever
    Park(0, 0, 1);
    ZT_OBJECT* p = Runner();
    p->ScriptContext.Update();
    // The update returns even though the cell re-enters itself without end. The interpreter breaks
    // off, sets the error kind to 0 and leaves the task on the cell.
    EXPECT_EQ(g_RuntimeError.Kind, 0);
    EXPECT_EQ(p->ScriptContext.Task[0].Y, 0);
}

TEST_F(ZtScriptFlow, TaskStopOnItselfMovesPastTheCellAndStops) {
    Sheet(0, 1, 1);
    Park(0, 0, 0);
    // The last argument makes task 2 run without being started by a command or by StartTask.
    Sheet(2, 1, 3, 0, 0, true);
    Put(2, 0, 0, kCtrl, kTaskStop, {2});
    Count(2, 0, 1, 1);
    Park(2, 0, 2);
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update();
    const ZT_SCRIPT_TASK& t = o->ScriptContext.Task[2];
    EXPECT_EQ(t.Active, 0);
    // The position moves past the stop cell before the task halts. If it stayed in row 0, resuming
    // would run the stop again and never reach the counter.
    EXPECT_EQ(t.Y, 1);
    EXPECT_EQ(Signal(o, 1), 0);
    o->ScriptContext.StartTask(2, true); // resumes after "Task stop"
    o->ScriptContext.Update();
    EXPECT_EQ(Signal(o, 1), 1);
}

TEST_F(ZtScriptFlow, SignalsCombineByModeAndDivideByZeroKeepsTheValue) {
    struct Case {
        std::int32_t mode, data, before, after;
    };
    // Modes 0 to 4 replace, add, subtract, multiply and divide, with the old value on the left: 5
    // - 3 = 2, and 7 / 2 = 3 in whole numbers. Dividing by zero and the unknown mode 9 keep the
    // value.
    const Case cases[] = {{0, 3, 5, 3}, {1, 3, 5, 8}, {2, 3, 5, 2}, {3, 3, 5, 15},
                          {4, 2, 7, 3}, {4, 0, 7, 7}, {9, 3, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Sheet(0, 1, 2);
        Put(0, 0, 0, kCtrl, kSend, {0, 0, 4, c.data, c.mode});
        Park(0, 0, 1);
        ZT_OBJECT* o = Runner();
        o->Signals[4].Value = c.before;
        o->ScriptContext.Update();
        EXPECT_EQ(o->Signals[4].Value, c.after);
        // The slot is marked as received in the cases that leave its value alone too, so a waiting
        // receiver can still be released by them.
        EXPECT_EQ(o->Signals[4].Received, 1);
        game->Cleanup();
    }
}

TEST_F(ZtScriptFlow, SignalsReachParentChildrenAndJoints) {
    Sheet(0, 1, 5);
    Put(0, 0, 0, kCtrl, kSend, {1, 0, 0, 10, 1});  // parent
    Put(0, 0, 1, kCtrl, kSend, {2, 3, 1, 20, 1});  // child slot 3
    // Child slot 16 is one past the last link and means all children, so both linked objects get
    // 30. Link 10, whose serial has no object, is passed over.
    Put(0, 0, 2, kCtrl, kSend, {2, 16, 2, 30, 1}); // all children
    // The last two parameters name variable 5 and switch to it, so its 44 is sent in place of the
    // literal 40.
    Put(0, 0, 3, kCtrl, kSend, {3, 0, 3, 40, 0, 5, 1}); // joints, data from variable 5
    Park(0, 0, 4);
    ZT_OBJECT* parent = Spawn(Character(), 0, 0);
    ZT_OBJECT* a = Spawn(Character(), 0, 0);
    ZT_OBJECT* b = Spawn(Character(), 0, 0);
    ZT_OBJECT* joint = Spawn(Character(), 0, 0);
    ZT_OBJECT* o = Runner();
    o->ParentId = static_cast<std::int32_t>(parent->Serial);
    o->Links[3].serial = static_cast<std::int32_t>(a->Serial);
    o->Links[9].serial = static_cast<std::int32_t>(b->Serial);
    o->Links[10].serial = 999; // names no live object
    o->LocalVars[5] = 44;
    services.jointIds = {static_cast<std::int32_t>(joint->Serial), 0};
    o->ScriptContext.Update();
    EXPECT_EQ(parent->Signals[0].Value, 10);
    EXPECT_EQ(a->Signals[1].Value, 20);
    EXPECT_EQ(a->Signals[2].Value, 30);
    EXPECT_EQ(b->Signals[2].Value, 30);
    // The send to child slot 3 must not reach the child in slot 9. Received is tested because it
    // would show a delivery whatever the value.
    EXPECT_EQ(b->Signals[1].Received, 0);
    EXPECT_EQ(joint->Signals[3].Value, 44);
}

// A hundred sends to every joint in one step look each joint's object up once; the list gaining
// an object, losing one and the chain gaining a joint are each seen at the next send.
TEST_F(ZtScriptFlow, SignalsToJointsLookEachJointUpOnceWhileNoObjectLeaves) {
    Sheet(0, 1, 4);
    Put(0, 0, 0, kCtrl, kLoopIn, {0, 100});
    Put(0, 0, 1, kCtrl, kSend, {3, 0, 3, 1, 1}); // every joint's slot 3 gains 1
    Put(0, 0, 2, kCtrl, kLoopOut, {0});
    Park(0, 0, 3);
    std::vector<ZT_OBJECT*> joints;
    for (std::int32_t i = 0; i < 6; ++i) {
        joints.push_back(Spawn(Character(), 0, 0));
        services.jointIds.push_back(static_cast<std::int32_t>(joints.back()->Serial));
    }
    ZT_OBJECT* o = Runner();
    services.jointIds.push_back(999); // names no object
    // Read after Runner has made its object; taken earlier, this serial would go to the runner and
    // not to the joint spawned below.
    const auto later = static_cast<std::int32_t>(game->lists.nextSerial); // the next object made
    services.jointIds.push_back(later);
    const auto lookups = [&] {
        // The task is parked at the end of the sheet after a run, so it is restarted at the gate
        // to get another hundred sends.
        o->ScriptContext.StartTask(0, false);
        const std::int64_t before = game->search.visits;
        o->ScriptContext.Update();
        return game->search.visits - before;
    };
    const auto sum = [](const ZT_OBJECT* j) { return j->Signals[3].Value; };

    // Eight serials are in the chain: six live joints, 999 and the one not made yet. One lookup
    // for each makes 8, where looking up at every send would make 800.
    EXPECT_LE(lookups(), 8);
    for (const ZT_OBJECT* j : joints) {
        EXPECT_EQ(sum(j), 100);
    }
    ZT_OBJECT* made = Spawn(Character(), 0, 0);
    ASSERT_EQ(static_cast<std::int32_t>(made->Serial), later);
    // Serials that found no object are remembered as well. A new object can match just the serial
    // it was given, so 999 isn't looked up again.
    EXPECT_LE(lookups(), 1) << "only the serial handed out since";
    EXPECT_EQ(sum(made), 100);
    // Values build up because the sends add: this joint has now been through two runs of 100.
    EXPECT_EQ(sum(joints[5]), 200);

    game->KillObject(joints[0]);
    game->FreeKilled();
    // An object leaving the list makes the remembered objects unusable, so the whole chain may be
    // looked up again. It still has eight serials, since the killed joint's serial stays in it.
    EXPECT_LE(lookups(), 8);
    EXPECT_EQ(sum(joints[0]), 200) << "its slot is no longer sent to";
    EXPECT_EQ(sum(joints[1]), 300);
    EXPECT_EQ(sum(made), 200);

    ZT_OBJECT* added = Spawn(Character(), 0, 0);
    services.jointIds.push_back(static_cast<std::int32_t>(added->Serial));
    // A longer chain costs a lookup for the added serial alone; the joints already found are kept.
    EXPECT_LE(lookups(), 1);
    EXPECT_EQ(sum(added), 100);
    EXPECT_EQ(sum(joints[1]), 400);
}

TEST_F(ZtScriptFlow, ReceiveWaitsForAnySlotAndClearEmptiesSlots) {
    // The parameters used here are the wait flag, then the slot and the value it is compared with.
    ZT_OBJECT* o = BranchSheet(kRecv, {1, 0, 6, 8}); // wait; slot 6 == 8
    EXPECT_EQ(Way(o), 0);
    o->Signals[2].Received = 1; // any slot ends the wait, whichever is compared
    // Slot 2 ends the wait, but the comparison is still made on slot 6, which holds 0 and not 8,
    // so the task goes down.
    EXPECT_EQ(Way(o), 2);
    game->Cleanup();
    o = BranchSheet(kRecv, {0, 0, 6, 8});
    // The order is Received, then Value.
    o->Signals[6] = {1, 8};
    EXPECT_EQ(Way(o), 1);
    EXPECT_EQ(o->Signals[6].Received, 1); // receiving does not clear
    game->Cleanup();

    Sheet(0, 1, 3);
    // The parameters are whether to clear all slots, the slot, and whether to keep the value. The
    // wait holds back the second clear, so slot 7 can be seen untouched after the first frame.
    Put(0, 0, 0, kCtrl, kClear, {0, 3, 1}, QD_LOGIC_OUT_DOWN, 2, 1); // slot 3, keep the value
    Put(0, 0, 1, kCtrl, kClear, {1, 0, 0}); // all, next frame
    Park(0, 0, 2);
    o = Runner();
    o->Signals[3] = {1, 5};
    o->Signals[7] = {1, 6};
    o->ScriptContext.Update();
    EXPECT_EQ(o->Signals[3].Received, 0);
    EXPECT_EQ(o->Signals[3].Value, 5);
    EXPECT_EQ(o->Signals[7].Received, 1);
    o->ScriptContext.Update();
    EXPECT_EQ(o->Signals[7].Received, 0);
    EXPECT_EQ(o->Signals[7].Value, 0);
}

TEST_F(ZtScriptFlow, OutOfRangeNumbersTakeTheNonePath) {
    // The cells form one column and none may stop the task. Reaching row 6 in a single Update
    // shows that each bad number was passed over without a wait.
    Sheet(0, 1, 7);
    Put(0, 0, 0, kCtrl, kSend, {0, 0, 16, 5, 0});             // signal 16: nothing sent
    Put(0, 0, 1, kCtrl, kSend, {2, 17, 0, 5, 0});             // child slot 17: nobody
    Put(0, 0, 2, kCtrl, kTaskStop, {20});                     // task 20: ignored
    Put(0, 0, 3, kCtrl, kLoopIn, {-1, 3});                    // loop -1: nothing
    // Wait kind 3 takes its number of frames from the variable named in WORK. No variable -5
    // exists, so there is no wait at all.
    QD_LOGIC& wait = Put(0, 0, 4, kCtrl, kNop, {}, QD_LOGIC_OUT_DOWN, 3); // frames from variable -5
    wait.WORK = -5;
    Put(0, 0, 5, kCtrl, kSend, {0, 0, 1, 0, 0, 64, 1});       // data from variable 64: reads 0
    Park(0, 0, 6);
    ZT_OBJECT* o = Runner();
    o->ScriptContext.Update();
    EXPECT_EQ(o->ScriptContext.Task[0].Y, 6);
    // Slot 0 is the signal the send to child slot 17 carries, so this also shows that an invalid
    // child doesn't fall back to the sender.
    EXPECT_EQ(o->Signals[0].Received, 0);
    EXPECT_EQ(o->Signals[1].Received, 1);
    EXPECT_EQ(o->Signals[1].Value, 0);
}

TEST_F(ZtScriptFlow, DestroyKillsAndEndsTheFrame) {
    Sheet(0, 1, 1);
    Put(0, 0, 0, kCtrl, kDestroy);
    // Task 4 runs by itself and comes after task 0. Its counter staying at 0 proves that the
    // destroy ends the frame for the later tasks too.
    Sheet(4, 1, 1, 0, 0, true);
    Count(4, 0, 0, 1);
    ZT_OBJECT* o = Runner();
    // Filled in before the update so that the Count of 0 read afterwards comes from the destroy.
    o->ScriptContext.MoveScaling = {1, 0x10000, 0x20000, 10, 0, 0};
    EXPECT_TRUE(o->ScriptContext.Update());
    // Update returns true and marks the object as dying, but the object remains readable until
    // FreeKilled takes it off the list.
    EXPECT_EQ(o->Dying, 1);
    EXPECT_EQ(Signal(o, 1), 0);
    EXPECT_EQ(o->ScriptContext.MoveScaling.Count, 0);
    game->FreeKilled();
    EXPECT_EQ(game->lists.objects.Count(), 0);
}

} // namespace zt_script_flow_test
