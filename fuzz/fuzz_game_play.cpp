// Arbitrary bytes as the project data of the demo game: loaded within the project-load budget
// and played with the autopilot (a few frames of the title, then stage play) through the shell's
// host and device, drawn by the recording sink, with the demo archive's pictures, sounds and music
// mounted and the sound effects mixed on the audio engine's offline output. Spawning, drawing
// effects, physics bodies, layouts and sounds all run on what the mutated data asks for.
//
// What counts as a finding besides the sanitizers' is deterministic: after every frame the work
// the step made and what the game holds are counted and held against limits, and what a frame
// draws as it is drawn (fuzz_step_work.hpp), so an input that makes a step too costly aborts at
// that frame on any machine. Wall time and
// memory are libFuzzer's (-timeout, -rss_limit_mb), set for local runs only (scripts/fuzz).
//
// The mutations keep the tree whole: a third change the counts and sizes that a step's cost is a
// product of (fuzz_object_mutator.hpp), a third set record values (fuzz_tree_mutator.hpp), the
// rest are libFuzzer's own.
#include <cstdint>
#include <string>

#include "framework/core/base/error.hpp"
#include "fuzz_engine.hpp"
#include "fuzz_object_mutator.hpp"
#include "fuzz_scratch.hpp"
#include "fuzz_step_work.hpp"
#include "fuzz_tree_mutator.hpp"
#include "shell/zt_shell_host.hpp"
#include "tools/demogame/demo_game.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"

namespace {

// The title runs this many frames (what its stage places at its start spawns), then start is
// pressed; the rest are stage play, past the first formation's spawn at stage frame 60, the ship's
// shots reaching it and its turn at stage frame 180 (fewer frames lost paths of the seeds, more
// found few). Each frame steps and draws the game: fewer frames are more inputs a second.
constexpr std::int32_t kTitleFrames = 8;
constexpr std::int32_t kFrames = 200;
// The autopilot presses start at its frame 60; frames are shifted so that it comes at kTitleFrames.
constexpr std::int32_t kAutopilotStart = 60;
// The screen layer and the whole screen are drawn on the title's last frame and the run's last.
constexpr std::int32_t kScreenFrames[] = {kTitleFrames - 1, kFrames - 1};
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
    FuzzCountingSink sink;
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
        CheckStepWork(run.Game());
        for (std::int32_t frame = 0; frame < kFrames; ++frame) {
            const ZT_GAME& game = run.Game();
            // The runner's Frame without its state hash, which prints the two generators as text
            // every frame (7 % of an input): the word held on the runner's host, then the tick.
            static_cast<ZT_SHELL_HOST&>(*game.host)
                .SetHeld(runner::AutopilotWord(frame + kAutopilotStart - kTitleFrames,
                                               {game.scene.current, game.stage.frame, game.continueScreen.showing}));
            run.Driver().Tick(true);
            CheckStepWork(run.Game());
            if (frame == kScreenFrames[0] || frame == kScreenFrames[1]) {
                (void)run.RenderScreen();
            }
            g_setup->engine->Render(kFrameSamples);
            sink.NextFrame();
        }
    } catch (const hvn::Error&) {
        // Project data that does not parse.
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    if (seed % 3 == 0) {
        if (const std::size_t changed = MutateObjectCounts(data, size, maxSize, seed / 3)) {
            return changed;
        }
    }
    return MutateTreeValues(data, size, maxSize, seed);
}
