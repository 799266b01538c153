// Random-cell games (tests/support/random_cell_demo.hpp) played in the runner's in-process form
// with the autopilot: the slowest game step of each seed, and whether a limit of the step (the
// script cell limit, a run-time budget refusal) applied in it. A display frame runs the steps its
// game speed asks (up to 8), each timed as the frame's share of the driver's time of its steps. A
// step past 20 ms, the time the cell limit stands for, in which no limit applied is a cost the
// step's budget does not see: the seeds with one are listed last. A plain program (no benchmark
// library): each seed is one run.
//
//   bench_cell_games [FIRST_SEED [COUNT [FRAMES]]]   (12000, 90, 300)
//
// With COUNT 1 each frame past 20 ms has a line too; profile such a seed so
// (perf record -g build/bench/bench_cell_games 12006 1).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_run_budget.hpp"
#include "QD/runtime/zt_script_work.hpp"
#include "tests/support/random_cell_demo.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"
#include "tools/runner/runner_log.hpp"

namespace {

constexpr double kStepMs = 20.0;

// Objects the cell limit made wait and parts the run-time budget refused, over the game.
std::int64_t LimitsApplied(const ZT_GAME& game) {
    std::int64_t n = game.scriptWork.Refusals();
    for (std::int32_t k = 0; k < ZT_RUN_KINDS; ++k) n += game.budget.Refusals(static_cast<ZT_RUN_KIND>(k));
    return n;
}

struct SeedRun {
    double slowestMs = 0.0; // a step's
    std::int32_t slowestFrame = -1;
    bool slowestLimited = false;
    std::int32_t unlimitedPast = 0; // frames whose steps passed kStepMs with no limit applied
    std::int32_t limitedPast = 0;   // frames whose steps passed it with one
    std::int64_t mostCells = 0;
    // The steps of 100,000 cells or more: their time and cells, the cost of a cell in a game's
    // step (its object pass included) that the cell limit is sized by.
    double busyMs = 0.0;
    std::int64_t busyCells = 0;
    std::int32_t mostLive = 0;
    std::int32_t stageFrames = 0; // frames of stage play
    std::string failure;
};

// With `frameLines`, a line for each frame whose steps pass kStepMs: a step's time, the steps, the
// last one's cells, the live objects, whether a limit applied.
SeedRun Play(std::uint32_t seed, std::int32_t frames, const std::filesystem::path& folder, bool frameLines) {
    SeedRun run;
    try {
        runner::RunnerOptions options;
        options.archive = hvn::test::WriteRandomCellGame(folder / std::to_string(seed), seed).string();
        options.saveFolder = (folder / std::to_string(seed) / "saves").string();
        runner::GameRunner game(options);
        for (std::int32_t f = 0; f < frames; ++f) {
            const ZT_GAME& g = game.Game();
            const std::uint32_t word =
                runner::AutopilotWord(f, {g.scene.current, g.stage.frame, g.continueScreen.showing});
            const std::int64_t before = LimitsApplied(g);
            const std::int32_t steps = std::max(1, g.step.gameSpeed * g.step.repeat); // the driver's batch
            // The driver's own time of the frame's steps: not the play area's draw, nor the
            // runner's hash of the frame.
            const double before2 = game.Driver().Section(2).sumMs;
            game.Frame(word);
            const double ms = (game.Driver().Section(2).sumMs - before2) / steps;
            const bool limited = LimitsApplied(game.Game()) != before ||
                                 game.Game().scriptWork.CellsThisStep() >= ZT_SCRIPT_WORK::kStepCells;
            const std::int64_t cells = game.Game().scriptWork.CellsThisStep();
            run.mostCells = std::max(run.mostCells, cells);
            if (steps == 1 && cells >= 100'000) {
                run.busyMs += ms;
                run.busyCells += cells;
            }
            run.mostLive = std::max(run.mostLive, game.Game().lists.objects.Count());
            if (game.Game().scene.current == ZT_SCENE::Stage) ++run.stageFrames;
            if (ms > kStepMs) ++(limited ? run.limitedPast : run.unlimitedPast);
            if (ms > kStepMs && frameLines) {
                std::printf("  frame %d: %.2f ms a step of %d, %lld cells, %d live, stage frame %d%s\n", f, ms, steps,
                            static_cast<long long>(game.Game().scriptWork.CellsThisStep()),
                            game.Game().lists.objects.Count(), game.Game().stage.frame, limited ? ", limited" : "");
            }
            if (ms > run.slowestMs) {
                run.slowestMs = ms;
                run.slowestFrame = f;
                run.slowestLimited = limited;
            }
        }
        if (!game.End()) run.failure = "a save failed";
    } catch (const std::exception& e) {
        run.failure = e.what();
    }
    std::filesystem::remove_all(folder / std::to_string(seed));
    return run;
}

std::uint32_t Argument(int argc, char** argv, int n, std::uint32_t fallback) {
    return argc > n ? static_cast<std::uint32_t>(std::strtoul(argv[n], nullptr, 10)) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    const std::uint32_t first = Argument(argc, argv, 1, 12000);
    const std::uint32_t count = Argument(argc, argv, 2, 90);
    const auto frames = static_cast<std::int32_t>(Argument(argc, argv, 3, 300));
    const runner::RunnerLog log; // the game's warnings on stderr, as the runner program's
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("bench_cell_games." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::printf("%-6s %10s %6s %8s %14s %12s %10s %9s %6s %11s\n", "seed", "slowest_ms", "frame", "limited",
                "unlimited>20ms", "limited>20ms", "most_cells", "most_live", "stage", "ns_per_cell");
    std::vector<std::uint32_t> unbounded;
    std::int32_t past = 0;
    for (std::uint32_t seed = first; seed < first + count; ++seed) {
        const SeedRun run = Play(seed, frames, folder, count == 1);
        const double nsPerCell = run.busyCells > 0 ? run.busyMs * 1e6 / static_cast<double>(run.busyCells) : 0.0;
        std::printf("%-6u %10.2f %6d %8s %14d %12d %10lld %9d %6d %11.1f%s%s\n", seed, run.slowestMs, run.slowestFrame,
                    run.slowestLimited ? "yes" : "no", run.unlimitedPast, run.limitedPast,
                    static_cast<long long>(run.mostCells), run.mostLive, run.stageFrames, nsPerCell,
                    run.failure.empty() ? "" : "  failed: ", run.failure.c_str());
        std::fflush(stdout);
        if (run.unlimitedPast > 0) unbounded.push_back(seed);
        if (run.slowestMs > kStepMs) ++past;
    }
    std::filesystem::remove_all(folder);
    std::printf("%d of %u seeds step past %.0f ms; %zu with no limit applied in such a step:", past, count, kStepMs,
                unbounded.size());
    for (const std::uint32_t seed : unbounded) std::printf(" %u", seed);
    std::printf("\n");
    return 0;
}
