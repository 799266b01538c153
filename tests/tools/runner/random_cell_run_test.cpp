// Random-cell games (tests/support/random_cell_demo.hpp) played in the runner with the autopilot:
// whatever the cells and their words, the game plays its frames, the step's limits hold (the
// script cell limit, the run-time budget's work and bytes), the steps at the cell limit made
// objects wait (the limit's line is logged at the first), and the game ends and saves. The seeds are a few
// of the bench's (bench/bench_cell_games.cpp): one whose pools fill in its first steps, ones at the
// cell limit at a faster game speed, one that ends the stage by itself and one of light scripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_run_budget.hpp"
#include "QD/runtime/zt_script_work.hpp"
#include "tests/support/random_cell_demo.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"

namespace random_cell_run_test {

constexpr std::int32_t kFrames = 70; // the title (the pools fill in it) and the stage's first steps

class RunnerOnRandomCells : public testing::TestWithParam<std::uint32_t> {};

TEST_P(RunnerOnRandomCells, PlaysWithinTheStepLimits) {
    const std::uint32_t seed = GetParam();
    runner::RunnerOptions options;
    options.archive = hvn::test::WriteRandomCellGame(std::filesystem::current_path() / std::to_string(seed), seed);
    options.saveFolder = "saves";
    runner::GameRunner run(options);
    std::int32_t atTheLimit = 0; // steps whose cells reached the limit
    for (std::int32_t f = 0; f < kFrames; ++f) {
        const ZT_GAME& game = run.Game();
        const runner::FrameLine line =
            run.Frame(runner::AutopilotWord(f, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
        ASSERT_EQ(line.frame, f);
        const ZT_GAME& after = run.Game();
        const std::int64_t cells = after.scriptWork.CellsThisStep();
        ASSERT_LT(cells, ZT_SCRIPT_WORK::kStepCells + ZT_SCRIPT_WORK::kCrossingCells) << "frame " << f;
        atTheLimit += cells >= ZT_SCRIPT_WORK::kStepCells ? 1 : 0;
        ASSERT_LE(after.budget.SpentWork(), ZT_RUN_BUDGET::kStepWork) << "frame " << f;
        ASSERT_LE(after.budget.SpentBytes(), ZT_RUN_BUDGET::kBytes) << "frame " << f;
    }
    if (atTheLimit > 0) {
        EXPECT_GT(run.Game().scriptWork.Refusals(), 0) << "the limit made objects wait";
    }
    EXPECT_TRUE(run.End()) << "every save of the run was written";
}

std::string SeedName(const testing::TestParamInfo<std::uint32_t>& info) { return "seed_" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(Seeds, RunnerOnRandomCells, testing::Values(12005u, 12011u, 12021u, 12025u, 12003u), SeedName);

} // namespace random_cell_run_test
