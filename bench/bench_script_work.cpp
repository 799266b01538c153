// The cost of a task-script cell visit: objects whose 16 tasks each loop over no-wait cells
// ("Loop in", "Nop", "Loop out") up to their cell limit every frame, the load that the step's cell limit
// (ZT_SCRIPT_WORK::kStepCells) bounds. The counter "ns_per_cell" is what the limit is sized by;
// the mixed variant puts a local-variable sum in the loop.
#include <benchmark/benchmark.h>

#include <memory>

#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_script.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "tests/QD/runtime/busy_script.hpp"

namespace {

struct Scene {
    QD_PROJECT project;
    QD_OBJECT def;
    QD_SCRIPT script;
    std::unique_ptr<ZT_GAME> game;

    Scene(std::int32_t objects, bool mixed) {
        project.MAXNORMAL = 10000;
        project.MAXCRITICAL = 10;
        def.role = QD_OBJKIND_ENEMY_AIR;
        // "Loop in" 498 times over "Nop" (or VAR "Math" on local 0) and "Loop out", then a
        // "Nop" that waits a frame: 999 cells a frame, as many as a task may visit.
        FillBusyScript(script, 498, [mixed](std::int32_t) {
            return mixed ? BusyCell(QD_LOGIC_VAR, 2, {1, 0}) : BusyCell(QD_LOGIC_CTRL, 0);
        });
        game = std::make_unique<ZT_GAME>(project);
        game->lists.nextSerial = 1;
        for (std::int32_t i = 0; i < objects; ++i) {
            game->CreateObject(&def, &script);
        }
    }

    // The script share of the step: every object's script, no limit.
    std::int64_t Step() {
        std::int64_t cells = 0;
        for (ZT_OBJECT* o : game->lists.objects) {
            o->ScriptContext.Update();
            cells += o->ScriptContext.CellsVisited();
        }
        return cells;
    }
};

void BM_ScriptCells(benchmark::State& state) {
    Scene scene(static_cast<std::int32_t>(state.range(0)), state.range(1) != 0);
    std::int64_t cells = 0;
    for (auto _ : state) {
        cells += scene.Step();
    }
    state.counters["cells_per_step"] = static_cast<double>(cells) / static_cast<double>(state.iterations());
    state.counters["ns_per_cell"] = benchmark::Counter(static_cast<double>(cells) * 1e-9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptCells)->Args({10, 0})->Args({60, 0})->Args({500, 0})->Args({60, 1})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
