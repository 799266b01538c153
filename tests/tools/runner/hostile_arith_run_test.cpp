// Crafted copies of the demo whose values wrap the game's integers, take its float-to-int
// conversions out of range or chain its objects as deep as the pools, played by the runner drawing
// on a headless GL device, so that the draw pass meets the values too: under the sanitizers each
// plays to its last frame with the platform's results.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "shell/zt_gpu_sink.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/support/hostile_arith_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"

namespace hostile_arith_run_test {

// The title's first 80 frames, then stage play: the chains made on both are freed once.
constexpr std::int32_t kFrames = 200;

class RunnerOnWrappingData : public hvn::test::Renderer2DEngine,
                             public testing::WithParamInterface<hvn::test::HostileDemo> {};

TEST_P(RunnerOnWrappingData, PlaysAndDrawsToTheLastFrame) {
    const hvn::test::HostileDemo& demo = GetParam();
    const hvn::test::ScratchSubfolder dir{demo.name};
    ZT_GPU_SINK sink(renderer());
    runner::RunnerOptions options;
    options.archive = hvn::test::WriteHostileDemo(dir.path, demo).string();
    options.saveFolder = (dir.path / "saves").string();
    options.sink = &sink;
    runner::GameRunner run(options);
    bool played = false;
    for (std::int32_t f = 0; f < kFrames; ++f) {
        const ZT_GAME& game = run.Game();
        const runner::FrameLine line =
            run.Frame(runner::AutopilotWord(f, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
        ASSERT_EQ(line.frame, f);
        played = played || line.scene == ZT_SCENE::Stage;
    }
    EXPECT_TRUE(played) << "the autopilot reaches stage play";
}

std::string CaseName(const testing::TestParamInfo<hvn::test::HostileDemo>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Arithmetic, RunnerOnWrappingData, testing::ValuesIn(hvn::test::ArithmeticHostileDemos()),
                         CaseName);

} // namespace hostile_arith_run_test
