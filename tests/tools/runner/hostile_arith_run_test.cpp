// Crafted copies of the demo whose values wrap the game's integers, take its float-to-int
// conversions out of range or chain its objects as deep as the pools, played by the runner drawing
// on a headless GL device, play area and screen, so that the draw passes meet the values too:
// under the sanitizers each plays to its last frame with the platform's results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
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

// The chains of joint segments: as many objects made at once from one placement, and freed at once
// when their head is removed.
std::int32_t ChainLength(const std::string& name) {
    if (name == "joint_segment_is_its_own_character") {
        return 10000;
    }
    return name == "parent_chain_through_both_pools" ? 20000 : 0;
}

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
    const std::int32_t chain = ChainLength(demo.name);
    bool made = false; // the chain's objects all live
    std::int32_t after = std::numeric_limits<std::int32_t>::max(); // the fewest live after that
    hvn::Image screen;
    for (std::int32_t f = 0; f < kFrames; ++f) {
        const ZT_GAME& game = run.Game();
        const runner::FrameLine line =
            run.Frame(runner::AutopilotWord(f, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
        ASSERT_EQ(line.frame, f);
        run.RenderScreen(screen); // the layout and the characters outside the game, as the player shows them
        played = played || line.scene == ZT_SCENE::Stage;
        if (chain > 0 && line.live >= chain) {
            made = true;
        } else if (made) {
            after = std::min(after, line.live);
        }
    }
    if (chain > 0) {
        EXPECT_TRUE(made);
        EXPECT_LT(after, chain / 10) << "the chain is freed with its head";
    }
    EXPECT_TRUE(played) << "the autopilot reaches stage play";
}

std::string CaseName(const testing::TestParamInfo<hvn::test::HostileDemo>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Arithmetic, RunnerOnWrappingData, testing::ValuesIn(hvn::test::ArithmeticHostileDemos()),
                         CaseName);

// VAR "Math" on local variable 0 with the constant b.
QD_LOGIC Var0Math(std::int32_t op, std::int32_t b) {
    return hvn::test::ScriptCell(10, 2, {{0, op}, {1, 0}, {3, 0}, {5, 0}, {6, 1}, {7, b}});
}

// The game's division of negative values as the player shows it: on stage 1 scripts set, every
// frame, the bombs to 10 + -7 / 2, the lives to 10 + 7 / -1 and the score to 100 + 7 / -2; the
// division truncates toward zero, so they show 7, 3 and 97 (a floor shows 6 and 96, a wrong
// sign 13, 17 and 103).
TEST(RunnerArithmetic, ADivisionOfNegativeValuesTruncatesTowardZero) {
    constexpr std::int32_t kDivide = 3, kAdd = 0, kLocalBombs = 8, kLocalRemains = 9, kLocalScore = 10;
    struct Shown {
        std::int32_t a, b, add, item;
    };
    const Shown shown[] = {{-7, 2, 10, kLocalBombs}, {7, -1, 10, kLocalRemains}, {7, -2, 100, kLocalScore}};
    const hvn::test::ScratchSubfolder dir{"division"};
    runner::RunnerOptions options;
    options.archive = hvn::test::WriteChangedDemo(dir.path, [&](QD_PROJECT& project) {
                          for (const Shown& s : shown) {
                              hvn::test::Actor(project, {hvn::test::SetVar0(s.a), Var0Math(kDivide, s.b),
                                                         Var0Math(kAdd, s.add), hvn::test::WriteLocal(s.item)});
                          }
                      }).string();
    options.saveFolder = (dir.path / "saves").string();
    runner::GameRunner run(options);
    std::int32_t frames = 0; // stage frames past the scripts' first
    for (std::int32_t f = 0; f < 300 && frames < 10; ++f) {
        const ZT_GAME& game = run.Game();
        const runner::FrameLine line =
            run.Frame(runner::AutopilotWord(f, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
        if (line.scene == ZT_SCENE::Stage && line.stageFrame > 4) {
            EXPECT_EQ(line.bombs, 7) << runner::FormatFrameLine(line);
            EXPECT_EQ(line.lives, 3) << runner::FormatFrameLine(line);
            EXPECT_EQ(line.score, 97) << runner::FormatFrameLine(line);
            ++frames;
        }
    }
    EXPECT_EQ(frames, 10) << "the autopilot reaches stage play";
}

} // namespace hostile_arith_run_test
