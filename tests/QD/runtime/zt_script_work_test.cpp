// The step's limit on the cells all objects' task scripts visit: objects past it wait with their
// tasks where they are, move as usual, and take their turn in a window that walks the live list.
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "QD/qd_logic.hpp"
#include "QD/qd_script.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/runtime/zt_object.hpp"
#include "busy_script.hpp"
#include "framework/core/text/unicode.hpp"
#include "game_fixture.hpp"
#include "tests/framework/media/test_engine.hpp"

namespace {

// Each of the 16 tasks loops 498 times over two no-wait cells and then waits a frame on a "Nop":
// 998 cells in its first frame and 999 (the most a task may visit) in every later one. Task 0's
// loop adds 1 to local variable 0, so local 0 grows by 498 in every frame the script runs.
constexpr std::int32_t kLoops = 498;
constexpr std::int64_t kFirstFrameCells = 16 * 998;
constexpr std::int64_t kFrameCells = 16 * 999;

class ScriptWorkTest : public GameTest {
protected:
    ScriptWorkTest() {
        project.MAXNORMAL = 1000;
        game = std::make_unique<ZT_GAME>(project);
        game->host = &host;
        FillBusyScript(script, kLoops, [](std::int32_t n) {
            return n == 0 ? BusyCell(QD_LOGIC_VAR, 2, {0, 0, 0, 0, 0, 0, 1, 1}) // local 0 += 1
                          : BusyCell(QD_LOGIC_CTRL, 0);                        // "Nop"
        });
        def = AddCharacter(ZT_ATTR_NEVER_REMOVED);
        AddStage(1'000'000);
        Steps(1); // the stage starts
    }

    // n objects running the script, each moving one pixel right a step.
    std::vector<ZT_OBJECT*> Spawn(std::int32_t n) {
        std::vector<ZT_OBJECT*> made;
        for (std::int32_t i = 0; i < n; ++i) {
            ZT_OBJECT* o = game->CreateObject(def, &script);
            EXPECT_NE(o, nullptr);
            o->Pos = {100.0f, 100.0f};
            o->Vel = {1.0f, 0.0f};
            made.push_back(o);
        }
        return made;
    }

    // One step; the indexes of the objects whose scripts ran in it.
    std::vector<std::int32_t> StepAndSeeWhoRan(const std::vector<ZT_OBJECT*>& objects) {
        std::vector<std::int32_t> before;
        for (const ZT_OBJECT* o : objects) {
            before.push_back(o->LocalVars[0]);
        }
        Steps(1);
        std::vector<std::int32_t> ran;
        for (std::size_t i = 0; i < objects.size(); ++i) {
            if (objects[i]->LocalVars[0] != before[i]) {
                EXPECT_EQ(objects[i]->LocalVars[0] - before[i], kLoops) << "object " << i;
                ran.push_back(static_cast<std::int32_t>(i));
            }
        }
        return ran;
    }

    // Steps in which the scripts ask for more objects than the step has room for: some are made
    // in each, and no more than the limit pays for.
    void ExpectMadeWithinTheLimit(std::int32_t steps) {
        std::int32_t live = game->lists.objects.Count();
        for (std::int32_t step = 0; step < steps; ++step) {
            Steps(1);
            const std::int32_t made = game->lists.objects.Count() - live;
            live += made;
            EXPECT_GT(made, 0) << "step " << step;
            EXPECT_LE(made * ZT_SCRIPT_WORK::kMakingCells, ZT_SCRIPT_WORK::kStepCells) << "step " << step;
            EXPECT_LT(game->scriptWork.CellsThisStep(), ZT_SCRIPT_WORK::kStepCells + kFrameCells) << "step " << step;
        }
    }

    static std::vector<std::int32_t> Range(std::int32_t from, std::int32_t to) {
        std::vector<std::int32_t> r;
        for (std::int32_t i = from; i < to; ++i) {
            r.push_back(i);
        }
        return r;
    }

    QD_SCRIPT script;
    QD_OBJECT* def = nullptr;
};

TEST_F(ScriptWorkTest, OrdinaryLoadRunsEveryScriptEveryStep) {
    const std::vector<ZT_OBJECT*> objects = Spawn(30); // 479,520 cells a step and their updates
    constexpr std::int64_t kPass = 30 * ZT_SCRIPT_WORK::kObjectUpdateCells;
    EXPECT_EQ(StepAndSeeWhoRan(objects), Range(0, 30));
    EXPECT_EQ(game->scriptWork.CellsThisStep(), kPass + 30 * kFirstFrameCells);
    EXPECT_EQ(StepAndSeeWhoRan(objects), Range(0, 30));
    EXPECT_EQ(game->scriptWork.CellsThisStep(), kPass + 30 * kFrameCells);
    EXPECT_EQ(game->scriptWork.Refusals(), 0);
}

// The live objects' own updates are work of the step too, charged before the first script: with
// 9,000 objects of no script beside them, 30 scripts that fit a step alone no longer all do, and
// those past the room the pass leaves wait.
TEST_F(ScriptWorkTest, TheObjectPassIsChargedBeforeTheScripts) {
    project.MAXNORMAL = 10000;
    game = std::make_unique<ZT_GAME>(project);
    game->host = &host;
    def = AddCharacter(ZT_ATTR_NEVER_REMOVED);
    AddStage(1'000'000);
    Steps(1);
    const std::vector<ZT_OBJECT*> scripted = Spawn(30);
    for (std::int32_t i = 0; i < 9000; ++i) {
        ASSERT_NE(game->CreateObject(def), nullptr);
    }
    constexpr std::int64_t kPass = 9030 * ZT_SCRIPT_WORK::kObjectUpdateCells;
    std::int32_t let = 0; // the scripts let in: the one that crosses the limit is the last
    for (std::int64_t cells = kPass; cells < ZT_SCRIPT_WORK::kStepCells && let < 30; cells += kFirstFrameCells) {
        ++let;
    }
    ASSERT_LT(let, 30);
    EXPECT_EQ(StepAndSeeWhoRan(scripted), Range(0, let));
    EXPECT_EQ(game->scriptWork.CellsThisStep(), kPass + let * kFirstFrameCells);
    EXPECT_EQ(game->scriptWork.Refusals(), 30 - let);
}

TEST_F(ScriptWorkTest, AStepsCellsStayAtTheLimitWithOneWarningAGame) {
    hvn::test::LogLines log;
    Spawn(1000); // a full pool: 16 M cells a step without the limit
    for (std::int32_t step = 0; step < 8; ++step) {
        Steps(1);
        const std::int64_t cells = game->scriptWork.CellsThisStep();
        EXPECT_GE(cells, ZT_SCRIPT_WORK::kStepCells) << "step " << step;
        EXPECT_LT(cells, ZT_SCRIPT_WORK::kStepCells + ZT_SCRIPT_WORK::kObjectCells) << "step " << step;
    }
    EXPECT_GT(game->scriptWork.Refusals(), 1000);
    std::int32_t warnings = 0;
    for (const auto& line : log.lines(hvn::LogKind::Warning)) {
        warnings += line.starts_with(U"The scripts ask for more than a step's cells") ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
}

// Who waits: the limit lets 38 of these scripts run a step (37 x 15,984 cells are below 600,000);
// the next step's window begins at the first object that waited, so the list is served in turn
// and wraps to its head after the step that reached its end.
TEST_F(ScriptWorkTest, TheScriptsRunInAWindowThatWalksTheList) {
    const std::vector<ZT_OBJECT*> objects = Spawn(100);
    const std::vector<std::int32_t> expected[] = {
        Range(0, 38),   // the limit stops the step at object 38
        Range(38, 76),  // objects 0-37 ran in the step before
        Range(76, 100), // the window reaches the list's end with cells to spare
        Range(0, 38),   // so the next starts at the head again
        Range(38, 76),
    };
    for (std::size_t step = 0; step < std::size(expected); ++step) {
        EXPECT_EQ(StepAndSeeWhoRan(objects), expected[step]) << "step " << step;
    }
}

TEST_F(ScriptWorkTest, AWaitingObjectKeepsItsTasksAndMoves) {
    const std::vector<ZT_OBJECT*> objects = Spawn(150);
    ZT_OBJECT& late = *objects[100]; // waits in the first two steps
    const std::array<ZT_SCRIPT_TASK, ZT_SCRIPT::kTasks> tasks = late.ScriptContext.Task;
    for (std::int32_t step = 0; step < 2; ++step) {
        const float x = late.Pos.x;
        Steps(1);
        EXPECT_EQ(late.Pos.x, x + 1.0f) << "it moved in step " << step;
        EXPECT_EQ(late.LocalVars[0], 0) << "its script waited in step " << step;
        for (std::int32_t n = 0; n < ZT_SCRIPT::kTasks; ++n) {
            const ZT_SCRIPT_TASK& was = tasks[static_cast<std::size_t>(n)];
            const ZT_SCRIPT_TASK& is = late.ScriptContext.Task[static_cast<std::size_t>(n)];
            EXPECT_EQ(is.X, was.X) << "task " << n;
            EXPECT_EQ(is.Y, was.Y) << "task " << n;
            EXPECT_EQ(is.Phase, was.Phase) << "task " << n;
            EXPECT_EQ(is.Cell, was.Cell) << "task " << n;
        }
    }
    // Its turn: it starts from its gate, as an object does in its first frame.
    Steps(1);
    EXPECT_EQ(late.LocalVars[0], kLoops);
    EXPECT_EQ(late.ScriptContext.Task[15].Y, 3) << "on its waiting cell";
}

TEST_F(ScriptWorkTest, WhenTheWaitingObjectsAreGoneTheWindowStartsAtTheHead) {
    const std::vector<ZT_OBJECT*> objects = Spawn(100);
    Steps(1); // objects 38-99 wait
    for (std::size_t i = 38; i < objects.size(); ++i) {
        game->KillObject(objects[i]);
    }
    const std::vector<ZT_OBJECT*> left(objects.begin(), objects.begin() + 38);
    EXPECT_EQ(StepAndSeeWhoRan(left), Range(0, 38));
}

// A game's own warnings are work of its step: a script that sets the screen to a width of -1 in
// every loop of every task is told once a stage (then counted, and said with its count when the
// stage ends), and each warning is charged to the step's cells, so past the limit objects wait as
// for any other script work. The random-cell game that did this logged 47,500 lines a step.
TEST_F(ScriptWorkTest, AScriptsWarningsAreSaidOnceAndChargedToTheStep) {
    FillBusyScript(script, kLoops, [](std::int32_t) {
        return BusyCell(QD_LOGIC_CTRL, 21, {1, (480 << 16) | 0xFFFF}); // "Display": SCREENW -1
    });
    hvn::test::LogLines log;
    const std::vector<ZT_OBJECT*> one = Spawn(1);
    Steps(1);
    constexpr std::int64_t kSaid = 16 * kLoops; // one warning each time a loop passes the cell
    EXPECT_EQ(game->scriptWork.CellsThisStep(), ZT_SCRIPT_WORK::kObjectUpdateCells + kFirstFrameCells +
                                                    ZT_SCRIPT_WORK::kWarningLineCells +
                                                    (kSaid - 1) * ZT_SCRIPT_WORK::kWarningRepeatCells);
    Spawn(999); // with the first, a full pool
    for (std::int32_t step = 0; step < 8; ++step) {
        Steps(1);
        const std::int64_t cells = game->scriptWork.CellsThisStep();
        EXPECT_GE(cells, ZT_SCRIPT_WORK::kStepCells) << "step " << step;
        EXPECT_LT(cells, ZT_SCRIPT_WORK::kStepCells + kFrameCells + (kSaid - 1) * ZT_SCRIPT_WORK::kWarningRepeatCells +
                             ZT_SCRIPT_WORK::kWarningLineCells)
            << "step " << step;
    }
    const auto said = [&log] {
        std::vector<hvn::String> lines;
        for (const auto& line : log.lines(hvn::LogKind::Warning)) {
            if (line.starts_with(U"SCREENW")) lines.emplace_back(line);
        }
        return lines;
    };
    EXPECT_EQ(said(), (std::vector<hvn::String>{U"SCREENW -1 is outside 1 to 4096; read as 1"}));
    game->warnings.Flush();
    const std::vector<hvn::String> lines = said();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].starts_with(U"SCREENW -1 is outside 1 to 4096; read as 1 (")) << hvn::Unicode::ToUTF8(lines[1]);
    EXPECT_TRUE(lines[1].ends_with(U" more like it)")) << hvn::Unicode::ToUTF8(lines[1]);
}

// Clearing the rankings (VAR "Ranking") rewrites the score store's ten tables: each clear is
// charged its time's worth of cells, and once the step has no room left for one the task waits on
// the cell and clears in a later step, so a script clearing in every loop of every task keeps
// the step within its limit, and no clear asked is lost.
TEST_F(ScriptWorkTest, ARankingClearIsChargedWhatItCostsAndWaitsForRoom) {
    constexpr std::int32_t kClearLoops = 300; // one object's clears stay within a step's limit
    FillBusyScript(script, kClearLoops, [](std::int32_t) {
        return BusyCell(QD_LOGIC_VAR, 12, {0, 1 << 16}); // "Ranking": clear every ranking
    });
    Spawn(1);
    Steps(1);
    constexpr std::int64_t kClears = 16 * kClearLoops;
    EXPECT_EQ(host.scoreClears, kClears);
    EXPECT_EQ(game->scriptWork.CellsThisStep(), ZT_SCRIPT_WORK::kObjectUpdateCells + 16 * (2 * kClearLoops + 2) +
                                                    kClears * ZT_SCRIPT_WORK::kRankingClearCells);
    Spawn(9);
    for (std::int32_t step = 0; step < 6; ++step) {
        const std::int32_t before = host.scoreClears;
        Steps(1);
        const std::int64_t clears = host.scoreClears - before;
        EXPECT_GT(clears, 0) << "step " << step;
        EXPECT_LE(clears * ZT_SCRIPT_WORK::kRankingClearCells, ZT_SCRIPT_WORK::kStepCells) << "step " << step;
        EXPECT_LT(game->scriptWork.CellsThisStep(), ZT_SCRIPT_WORK::kStepCells + kFrameCells) << "step " << step;
    }
}

// Making objects (ATTACK "Child") is charged to the step's cells: the object and its update in
// the same pass, the pool slot made for it and the slots its pool's search passed. Once the step has no room for another, the task
// waits on the cell and makes it in a later step: one object looping over "Child" stays within the
// limit, and no child asked is lost.
TEST_F(ScriptWorkTest, ObjectsAScriptMakesAreChargedAndWaitForRoom) {
    project.MAXNORMAL = 10000;
    game = std::make_unique<ZT_GAME>(project);
    game->host = &host;
    QD_OBJECT* child = AddCharacter(ZT_ATTR_NEVER_REMOVED);
    constexpr std::int32_t kChildLoops = 90; // one object's children fit a step
    FillBusyScript(script, kChildLoops, [](std::int32_t) { return BusyCell(QD_LOGIC_ATTACK, 3); });
    for (QD_SHEET& sheet : script.sheets) {
        for (QD_LOGIC& cell : sheet.cells) {
            if (cell.GROUP == QD_LOGIC_ATTACK) cell.SetParamRef(14, child); // as the link pass would
        }
    }
    AddStage(1'000'000);
    Steps(1);
    Spawn(1);
    Steps(1);
    constexpr std::int64_t kChildren = 16 * kChildLoops; // each in a slot made for it
    constexpr std::int64_t kEach = ZT_SCRIPT_WORK::kMakingCells;
    EXPECT_EQ(game->lists.objects.Count(), 1 + kChildren);
    EXPECT_EQ(game->scriptWork.CellsThisStep(),
              ZT_SCRIPT_WORK::kObjectUpdateCells + 16 * (2 * kChildLoops + 2) + kChildren * kEach);

    // Ten such ask 14,400 children a step, 5.5 M cells: the limit lets about 1,550 be made.
    Spawn(9);
    ExpectMadeWithinTheLimit(3);
}

// The drop item CTRL "Various" "Destruction" makes is charged as a Child is, and waits for room
// the same way: ten objects defeating themselves at every cell of every task stay within it.
TEST_F(ScriptWorkTest, DropItemsAScriptMakesWaitForRoom) {
    project.MAXNORMAL = 10000;
    game = std::make_unique<ZT_GAME>(project);
    game->host = &host;
    QD_OBJECT* item = AddCharacter(ZT_ATTR_NEVER_REMOVED);
    FillBusyScript(script, 90, [](std::int32_t) { return BusyCell(QD_LOGIC_CTRL, 18, {0}); });
    AddStage(1'000'000);
    Steps(1);
    for (ZT_OBJECT* o : Spawn(10)) {
        o->DropItem = item;
    }
    ExpectMadeWithinTheLimit(3);
}

} // namespace
