// The demo game drawn by the real 2D renderer on a headless GL device: one frame of stage play on
// the screen target, compared with a reference picture within a small tolerance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/core/text/unicode.hpp"
#include "shell/zt_gpu_sink.hpp"
#include "tests/framework/graphics/renderer2d_engine.hpp"
#include "tests/support/test_data_dir.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace {

// The frame compared: stage 1 with the ship, the first enemies, the tiles and the HUD digits.
constexpr std::int32_t kFrame = 150;
// A channel may differ by this much (rasteriser rounding); few pixels may differ more.
constexpr int kChannelTolerance = 8;
constexpr double kDifferingShare = 0.005;

class DemoFrame : public hvn::test::Renderer2DEngine {
protected:
    void SetUp() override {
        Renderer2DEngine::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        m_archive = demogame::WriteDemoArchive(m_dir.path.string(), {});
    }

    hvn::Image Render() {
        ZT_GPU_SINK sink(renderer());
        runner::RunnerOptions options;
        options.archive = m_archive;
        options.tick = 0x1234u;
        options.sink = &sink;
        runner::GameRunner run(options);
        for (std::int32_t f = 0; f < kFrame; ++f) {
            run.Frame(runner::AutopilotWord(f, {run.Game().scene.current, run.Game().stage.frame, run.Game().continueScreen.showing}));
        }
        return run.RenderScreen();
    }

    hvn::test::ScratchSubfolder m_dir{"frame"};
    std::string m_archive;
};

} // namespace

TEST_F(DemoFrame, StagePlayMatchesTheReferencePicture) {
    const hvn::Image frame = Render();
    ASSERT_EQ(frame.width(), 640);
    ASSERT_EQ(frame.height(), 480);
    // Writing a new reference: HVN_DEMO_FRAME_OUT names the file.
    if (const char* out = std::getenv("HVN_DEMO_FRAME_OUT")) {
        ASSERT_TRUE(frame.save(hvn::Unicode::FromUTF8(out), hvn::ImageFormat::PNG));
    }
    const hvn::Image reference(hvn::Unicode::FromUTF8(hvn::test::DataPath("demo_frame.png")));
    ASSERT_EQ(reference.size(), frame.size());
    std::int64_t differing = 0;
    for (std::int32_t y = 0; y < frame.height(); ++y) {
        for (std::int32_t x = 0; x < frame.width(); ++x) {
            const hvn::Color a = frame[y][x];
            const hvn::Color b = reference[y][x];
            const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            differing += d > kChannelTolerance ? 1 : 0;
        }
    }
    EXPECT_LE(static_cast<double>(differing) / (frame.width() * frame.height()), kDifferingShare)
        << differing << " pixels differ";
}
