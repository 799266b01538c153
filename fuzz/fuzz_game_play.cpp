// Arbitrary bytes as the project data of the demo game: loaded within the project-load budget
// and played 300 display frames with the autopilot (the title, then stage play) through the
// shell's host and device, drawn by the recording sink, with the demo archive's pictures, sounds
// and music mounted and the sound effects mixed on the audio engine's offline output. Spawning,
// drawing effects, physics bodies, layouts and sounds all run on what the mutated data asks for;
// half the mutations set record values and keep the tree whole (fuzz_tree_mutator.hpp).
#include <cstdint>
#include <filesystem>
#include <string>

#include "framework/core/base/error.hpp"
#include "fuzz_engine.hpp"
#include "fuzz_scratch.hpp"
#include "fuzz_tree_mutator.hpp"
#include "shell/zt_recording_sink.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"

namespace {

constexpr std::int32_t kFrames = 300;
// The screen layer and the whole screen are drawn every this many frames as well.
constexpr std::int32_t kScreenEvery = 50;
// One display frame of sound at 44,100 Hz and 60 frames a second.
constexpr std::uint32_t kFrameSamples = 735;

struct Setup {
    std::string archive;
    FuzzEngine* engine = nullptr;
};

Setup* g_setup = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    g_setup = new Setup;
    g_setup->archive = demogame::WriteDemoArchive(FuzzScratchFolder().string(), {.audio = true, .demo = false});
    g_setup->engine = new FuzzEngine;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    ZT_RECORDING_SINK sink;
    runner::RunnerOptions options;
    options.archive = g_setup->archive;
    options.projectData = {data, size};
    options.tick = 0x1234u;
    options.sink = &sink;
    // Relative, as a game's own: score.bin and replays go below the working folder, which
    // scripts/fuzz makes a scratch folder of the build's (run it by hand from one as well).
    options.saveFolder = "save";
    try {
        runner::GameRunner run(options);
        for (std::int32_t frame = 0; frame < kFrames; ++frame) {
            const ZT_GAME& game = run.Game();
            run.Frame(runner::AutopilotWord(frame, {game.scene.current, game.stage.frame, game.continueScreen.showing}));
            if (frame % kScreenEvery == kScreenEvery - 1) {
                (void)run.RenderScreen();
            }
            g_setup->engine->Render(kFrameSamples);
            // What was drawn is not looked at; dropping it keeps a run's memory to one frame's.
            sink.renderer.clearRecords();
            sink.meshes.clear();
            sink.blurs.clear();
            sink.created.clear();
            sink.clears.clear();
        }
    } catch (const hvn::Error&) {
        // Project data that does not parse.
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    return MutateTreeValues(data, size, maxSize, seed);
}
