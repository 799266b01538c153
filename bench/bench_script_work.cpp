// The cost of a task-script cell visit: objects whose 16 tasks each loop over no-wait cells
// ("Loop in", "Nop", "Loop out") up to their cell limit every frame, the load that the step's cell limit
// (ZT_SCRIPT_WORK::kStepCells) bounds. The counter "ns_per_cell" is what the limit is sized by;
// the mixed variant puts a local-variable sum in the loop.
// BM_CostlyCells: cells whose work is more than a visit, in the same loop: "Display" with a
// width of -1, its correction counted by the game's warning tally, and VAR "Ranking" clearing the
// ten ranking tables of the shell's score store. Each is charged what ZT_SCRIPT_WORK and the
// command charge besides the visit; its "ns_per_cell" (time over cells charged) is to stay at or
// below BM_ScriptCells'.
// BM_PathMarch: the smooth path follower's march, charged to the same limit a cell for each curve
// evaluation (zt_script_path.cpp): objects following a path at 10 pixels a step over points 4
// pixels apart (a step crosses segments), long Bezier segments (a thousandth of a segment a march
// step) or points that all coincide (a step passes every segment). Its "ns_per_cell" is to stay
// at or below BM_ScriptCells'.
#include <benchmark/benchmark.h>

#include <iterator>
#include <memory>
#include <utility>

#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_path.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_script_work.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "tests/QD/runtime/busy_script.hpp"

namespace {

struct Scene {
    QD_PROJECT project;
    QD_OBJECT def;
    QD_SCRIPT script;
    QD_PATH path; // followed by every object when it has points
    std::unique_ptr<ZT_GAME> game;
    // The shell's host over a score store of its own: no file is read or written.
    ZT_PLAYER_SETTINGS settings;
    ZT_GLOBAL_FLAGS flags{};
    ZT_TRACE trace;
    ZT_SCORE score{project, settings, flags};
    ZT_SHELL_HOST host{project, trace, score};

    // `objects` objects running the script.
    void Populate(std::int32_t objects) {
        project.MAXNORMAL = 10000;
        project.MAXCRITICAL = 10;
        def.role = QD_OBJKIND_ENEMY_AIR;
        game = std::make_unique<ZT_GAME>(project);
        game->host = &host;
        game->lists.nextSerial = 1;
        for (std::int32_t i = 0; i < objects; ++i) {
            game->CreateObject(&def, &script);
        }
    }

    // The script share of the step: every object's script, no limit; a follower that arrived
    // starts again. The cells charged: those visited and the warnings' and made objects' shares.
    std::int64_t Step() {
        std::int64_t cells = 0;
        // By index, to the count at the start: the scripts may make objects (BM_ChildCells).
        const std::int32_t scripted = game->lists.objects.Count();
        for (std::int32_t i = 0; i < scripted; ++i) {
            ZT_OBJECT* o = game->lists.objects[i];
            ZT_MOVE_PATH& m = o->ScriptContext.MovePath;
            if (m.Active == 0 && path.points.Count() > 1) {
                m = {};
                m.Active = 1;
                m.Path = &path;
                m.Scale = 1.0f;
                m.UseSpeed = 1;
                m.Smooth = 1;
                m.Speed = 10.0f;
            }
            const ZT_WARNING_TALLY::COUNTS said = game->warnings.Counts();
            const ZT_OBJECTS_MADE made = game->lists.made;
            o->ScriptContext.Update();
            cells += o->ScriptContext.CellsVisited() + ZT_SCRIPT_WORK::WarningCells(said, game->warnings.Counts()) +
                     ZT_SCRIPT_WORK::MadeCells(made, game->lists.made);
        }
        return cells;
    }

    void Run(benchmark::State& state) {
        std::int64_t cells = 0;
        for (auto _ : state) {
            cells += Step();
        }
        state.counters["cells_per_step"] = static_cast<double>(cells) / static_cast<double>(state.iterations());
        state.counters["ns_per_cell"] = benchmark::Counter(static_cast<double>(cells) * 1e-9,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
};

void BM_ScriptCells(benchmark::State& state) {
    Scene scene;
    // "Loop in" 498 times over "Nop" (or VAR "Math" on local 0) and "Loop out", then a
    // "Nop" that waits a frame: 999 cells a frame, as many as a task may visit.
    const bool mixed = state.range(1) != 0;
    FillBusyScript(scene.script, 498, [mixed](std::int32_t) {
        return mixed ? BusyCell(QD_LOGIC_VAR, 2, {1, 0}) : BusyCell(QD_LOGIC_CTRL, 0);
    });
    scene.Populate(static_cast<std::int32_t>(state.range(0)));
    scene.Run(state);
}
BENCHMARK(BM_ScriptCells)->Args({10, 0})->Args({60, 0})->Args({500, 0})->Args({60, 1})->Unit(benchmark::kMillisecond);

// Cheap commands of several groups, none making an object or asking the host: a loop over them
// changes the handler at every visit, as the cells of a game's scripts do.
constexpr std::pair<std::int8_t, std::int8_t> kVariedCells[] = {
    {QD_LOGIC_CTRL, 0}, {QD_LOGIC_VAR, 2},  {QD_LOGIC_CTRL, 5}, {QD_LOGIC_VAR, 1}, {QD_LOGIC_DRAW, 2},
    {QD_LOGIC_MOVE, 7}, {QD_LOGIC_VAR, 4},  {QD_LOGIC_CTRL, 12}, {QD_LOGIC_SCORE, 0}, {QD_LOGIC_BG, 1},
    {QD_LOGIC_DRAW, 3}, {QD_LOGIC_CTRL, 13},
};

// Every task loops over the varied cells, each task from another one on, up to its cell limit.
void BM_VariedCells(benchmark::State& state) {
    Scene scene;
    constexpr auto kVaried = static_cast<std::int32_t>(std::size(kVariedCells));
    for (std::int32_t n = 0; n < ZT_SCRIPT::kTasks; ++n) {
        QD_SHEET& sheet = scene.script.sheets[static_cast<std::size_t>(n)];
        sheet.Reset(1, kVaried + 3);
        sheet.GATEX = 0;
        sheet.GATEY = 0;
        sheet.AUTOSTART = true;
        *sheet.Cell(0, 0) = BusyCell(QD_LOGIC_CTRL, 2, {0, 998 / (kVaried + 1)}); // "Loop in"
        for (std::int32_t i = 0; i < kVaried; ++i) {
            const auto [group, index] = kVariedCells[(n + i) % kVaried];
            *sheet.Cell(0, 1 + i) = BusyCell(group, index);
        }
        *sheet.Cell(0, kVaried + 1) = BusyCell(QD_LOGIC_CTRL, 3, {0}); // "Loop out"
        QD_LOGIC& wait = *sheet.Cell(0, kVaried + 2) = BusyCell(QD_LOGIC_CTRL, 0);
        wait.WAIT = 2;
        wait.FRAME = 1;
    }
    scene.script.Link();
    scene.Populate(static_cast<std::int32_t>(state.range(0)));
    scene.Run(state);
}
BENCHMARK(BM_VariedCells)->Arg(60)->Arg(500)->Unit(benchmark::kMillisecond);

enum CostlyCell : std::int32_t { kScreenWidthCorrected = 0, kRankingsCleared = 1 };

void BM_CostlyCells(benchmark::State& state) {
    Scene scene;
    const bool display = state.range(1) == kScreenWidthCorrected;
    FillBusyScript(scene.script, 498, [display](std::int32_t) {
        return display ? BusyCell(QD_LOGIC_CTRL, 21, {1, (480 << 16) | 0xFFFF}) // "Display": SCREENW -1
                       : BusyCell(QD_LOGIC_VAR, 12, {0, 1 << 16});             // "Ranking": clear
    });
    scene.Populate(static_cast<std::int32_t>(state.range(0)));
    scene.Run(state);
    scene.game->warnings.Flush();
}
BENCHMARK(BM_CostlyCells)
    ->Args({60, kScreenWidthCorrected})
    ->Args({500, kScreenWidthCorrected})
    ->Args({10, kRankingsCleared})
    ->Args({60, kRankingsCleared})
    ->Unit(benchmark::kMillisecond);

// ATTACK "Child" at every cell: 10 objects whose tasks loop over "Child" of a character with no
// script (79,680 cells a step) until the normal pool's 10,000 slots are full, then into a full
// pool. Made fresh each iteration: the pool's slots are made as its search first reaches them;
// reused: the slots were made and the children killed before; holes: the pool is full but for
// one slot in 100 (the search walks 100 slots a child). "ns_per_child" is the step's time over
// the children made.
enum ChildPool : std::int32_t { kFreshSlots = 0, kReusedSlots = 1, kHoles = 2 };

void BM_ChildCells(benchmark::State& state) {
    Scene scene;
    QD_OBJECT filler;
    filler.role = QD_OBJKIND_ENEMY_AIR;
    filler.ATTRIB = 1u << 7; // never vanishes by itself
    FillBusyScript(scene.script, 498, [](std::int32_t) { return BusyCell(QD_LOGIC_ATTACK, 3); });
    for (QD_SHEET& sheet : scene.script.sheets) {
        for (QD_LOGIC& cell : sheet.cells) {
            if (cell.GROUP == QD_LOGIC_ATTACK) cell.SetParamRef(14, &filler); // as the link pass would
        }
    }
    const auto kind = static_cast<ChildPool>(state.range(0));
    const auto killChildren = [&](std::int32_t every) {
        std::int32_t n = 0;
        for (ZT_OBJECT* o : scene.game->lists.objects) {
            if (o->Def == &filler && n++ % every == 0) scene.game->KillObject(o);
        }
        scene.game->FreeKilled();
    };
    std::int64_t children = 0;
    std::int64_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (kind == kFreshSlots || scene.game == nullptr) {
            scene.Populate(10);
            if (kind != kFreshSlots) {
                scene.Step();
                killChildren(kind == kHoles ? 100 : 1);
            }
        } else {
            killChildren(kind == kHoles ? 100 : 1);
        }
        const std::int32_t before = scene.game->lists.objects.Count();
        state.ResumeTiming();
        cells += scene.Step();
        children += scene.game->lists.objects.Count() - before;
    }
    state.counters["children_per_step"] = static_cast<double>(children) / static_cast<double>(state.iterations());
    state.counters["ns_per_child"] = benchmark::Counter(static_cast<double>(children) * 1e-9,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_cell"] = benchmark::Counter(static_cast<double>(cells) * 1e-9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChildCells)->Arg(kFreshSlots)->Arg(kReusedSlots)->Arg(kHoles)->Unit(benchmark::kMillisecond);

enum PathKind : std::int32_t { kDense = 0, kLong = 1, kCoincident = 2 };

void BM_PathMarch(benchmark::State& state) {
    Scene scene;
    QD_SHEET& sheet = scene.script.sheets[0];
    sheet.Reset(1, 1);
    QD_LOGIC& park = *sheet.Cell(0, 0) = BusyCell(QD_LOGIC_CTRL, 0); // "Nop" waiting for ever
    park.OUTDIR = 0;
    park.WAIT = 1;
    scene.script.Link();
    const std::int64_t kind = state.range(0);
    scene.path.COMPMODE = kind == kLong ? QD_PATH::kBezier : QD_PATH::kLine;
    for (std::int32_t i = 0; i < 1000; ++i) {
        QD_PATH_POINT point;
        if (kind == kDense) {
            point.POSX = 4.0f * static_cast<float>(i);
        } else if (kind == kLong) {
            point.POSX = 200.0f * static_cast<float>(i);
            point.POSY = i % 2 == 0 ? 0.0f : 100.0f;
            point.CTRLFX = 60.0f;
            point.CTRLBX = -60.0f;
        }
        point.VECUSE = 0;
        point.SCLUSE = 0;
        scene.path.points.Add(point);
    }
    scene.path.UpdateLengths();
    scene.Populate(100);
    scene.Run(state);
}
BENCHMARK(BM_PathMarch)->Arg(kDense)->Arg(kLong)->Arg(kCoincident)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
