// A crafted copy of the demo whose title object flips the play region between 4096 x 2304 and
// 320 x 240, and restarts the music, every cell: played by the runner drawing on a headless GL
// device, the play targets are made at most once a step and never at the size no step ends on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "QD/qd_logic.hpp"
#include "QD/qd_script.hpp"
#include "QD/qd_stage.hpp"
#include "shell/zt_gpu_sink.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/support/forwarding_sink.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tools/runner/game_runner.hpp"

namespace step_requests_run_test {

namespace guid = demogame::guid;

constexpr std::int32_t kFlips = 10; // pairs of region flips a step
constexpr std::int32_t kFrames = 60;

// The title's ranking object runs the cells, then waits a frame and starts them again.
void EveryStep(QD_PROJECT& project, const std::vector<QD_LOGIC>& cells) {
    hvn::test::RunOnTheTitle(project, cells, hvn::test::FrameWait());
}

// The GPU sink, keeping the size of every render target made.
class SizeKeepingSink final : public hvn::test::ForwardingSink {
public:
    using ForwardingSink::ForwardingSink;
    hvn::RenderTexture CreateRenderTexture(std::int32_t width, std::int32_t height, const hvn::Float4& clear) override {
        made.push_back({width, height});
        return ForwardingSink::CreateRenderTexture(width, height, clear);
    }

    std::vector<std::pair<std::int32_t, std::int32_t>> made;
};

using StepRequestsRun = hvn::test::Renderer2DEngine;

TEST_F(StepRequestsRun, FlipsAndRestartsOfEveryCellRemakeAtMostOnceAStep) {
    const hvn::test::ScratchSubfolder dir{"step_requests"};
    const auto archive = hvn::test::WriteChangedDemo(dir.path, [](QD_PROJECT& project) {
        std::vector<QD_LOGIC> cells;
        for (std::int32_t i = 0; i < kFlips; ++i) {
            cells.push_back(hvn::test::ScriptCell(3, 21, {{0, 0x00010000}, {3, hvn::test::Pack(4096, 2304)}}));
            cells.push_back(hvn::test::ScriptCell(7, 1, {{0, guid::BGM_TITLE}, {4, 1}}));
            cells.push_back(hvn::test::ScriptCell(3, 21, {{0, 0x00010000}, {3, hvn::test::Pack(320, 240)}}));
            cells.push_back(hvn::test::ScriptCell(7, 1, {{0, guid::BGM_STAGE}, {4, 1}}));
        }
        EveryStep(project, cells);
    });
    ZT_GPU_SINK gpu(renderer());
    SizeKeepingSink sink(gpu);
    runner::RunnerOptions options;
    options.archive = archive.string();
    options.saveFolder = (dir.path / "saves").string();
    options.sink = &sink;
    runner::GameRunner run(options);
    std::size_t made = sink.made.size();
    std::size_t mostInAFrame = 0;
    std::int32_t flipped = 0;
    for (std::int32_t frame = 0; frame < kFrames; ++frame) {
        run.Frame(0);
        mostInAFrame = std::max(mostInAFrame, sink.made.size() - made);
        made = sink.made.size();
        const QD_PROJECT& project = run.Project();
        flipped += project.PLAYW == 320 && project.PLAYH == 240 ? 1 : 0;
    }
    EXPECT_GT(flipped, kFrames / 2) << "the cells ran: the game reads the last size asked";
    EXPECT_LE(mostInAFrame, 2u) << "the two play targets, once a step";
    const auto huge = std::count(sink.made.begin(), sink.made.end(), std::pair<std::int32_t, std::int32_t>{4096, 2304});
    EXPECT_EQ(huge, 0) << "targets of a size no step ends on";
    EXPECT_LE(run.Game().deferred.most.playTargets, 1);
    EXPECT_LE(run.Game().deferred.most.musicOpens, 1);
}

} // namespace step_requests_run_test
