// Arbitrary bytes as the project data of the demo game: loaded within the project-load budget
// and played with the autopilot (a few frames of the title, then stage play) through the shell's
// host and device, drawn by the recording sink, with the demo archive's pictures, sounds and music
// mounted and the sound effects mixed on the audio engine's offline output. Spawning, drawing
// effects, physics bodies, layouts and sounds all run on what the mutated data asks for.
//
// Findings besides the sanitizers' are of two kinds. Counted, the same on every machine: after
// every frame the work the step made and what the game holds are counted and held against limits,
// and what a frame draws as it is drawn (fuzz_step_work.hpp). Measured, whatever the work was:
// each frame's CPU time and the memory it takes, and the game's memory, against fixed ceilings
// (fuzz_step_cost.hpp), so a loop that nobody counts is found too. Wall time and RSS are
// libFuzzer's (-timeout, -rss_limit_mb), set for local runs only (scripts/fuzz).
//
// The mutations keep the tree whole: a sixth ask for everything at once (fuzz_saturate_mutator.hpp:
// counts at their maxima, both pools filled, every task looping), a sixth change the counts and
// sizes that a step's cost is a product of (fuzz_object_mutator.hpp), the rest set record values
// (fuzz_tree_mutator.hpp) or are libFuzzer's own.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QD/qd_stage.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "fuzz_engine.hpp"
#include "fuzz_object_mutator.hpp"
#include "fuzz_saturate_mutator.hpp"
#include "fuzz_scratch.hpp"
#include "fuzz_step_cost.hpp"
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
// The load reads every list at the most its reader accepts (65,536 power-up panels, joints,
// texts, ...) and decodes the pictures and sounds: 6 to 8 s under the sanitizers for the largest
// inputs the mutations make, so its ceiling is that of this many steps.
constexpr std::int32_t kLoadSteps = 30;
// An input whose every step is as costly as the run-time budget lets it be (both pools full, every
// task at its cell limit) takes 30 s for its 200 frames; it stops after this much CPU, so that
// such inputs leave time for others. Its slow steps have shown by then.
constexpr std::int64_t kInputCpuNs = 5'000'000'000;
// One display frame of sound at 44,100 Hz and 60 frames a second.
constexpr std::uint32_t kFrameSamples = 735;

struct Setup {
    std::string archive;
    FuzzEngine* engine = nullptr;
    fuzz_cost::StepCost* cost = nullptr;
    bool report = false; // HVN_FUZZ_STEP_COSTS: each input's worst step on standard error
};

// Game steps the next display frame runs at most: its batch (the speed command's repeat).
std::int32_t StepsOfFrame(const ZT_GAME& game) {
    std::int32_t batch = game.step.gameSpeed * game.step.repeat;
    return game.replay.replaying ? batch * game.replay.speed : batch;
}

void ReportWorstStep(std::int64_t loadNs, std::int32_t frames, std::int64_t framesNs, const fuzz_cost::Worst& worst) {
    std::fprintf(stderr, "==step cost== load %.1f ms; %d frames %.1f ms; worst frame: CPU %.1f ms (%s, %lld units of slow-by-design work), held beyond a step's start %.1f MB (%s), game %.1f MB\n",
                 static_cast<double>(loadNs) / 1e6, frames, static_cast<double>(framesNs) / 1e6, static_cast<double>(worst.cpuNs) / 1e6, worst.cpuStep, static_cast<long long>(worst.cpuSlowUnits),
                 static_cast<double>(worst.stepBytes) / (1 << 20), worst.bytesStep, static_cast<double>(worst.heldBytes) / (1 << 20));
}

Setup* g_setup = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    g_setup = new Setup;
    hvn::MemoryLedger::Process().setLimit(kFuzzMemoryLimit);
    g_setup->archive = demogame::WriteDemoArchive(FuzzScratchFolder().string(), {.audio = true, .demo = false});
    g_setup->engine = new FuzzEngine;
    // HVN_FUZZ_STEP_MS replaces the CPU ceiling of a step, to measure what inputs take.
    fuzz_cost::Ceilings ceilings;
    if (const char* ms = std::getenv("HVN_FUZZ_STEP_MS")) {
        ceilings.stepCpuNs = std::atoll(ms) * 1'000'000;
    }
    g_setup->cost = new fuzz_cost::StepCost(ceilings);
    g_setup->cost->CountSlowWorkWith(&QD_STAGE::ExchangeComparisons);
    g_setup->report = std::getenv("HVN_FUZZ_STEP_COSTS") != nullptr;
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
    fuzz_cost::StepCost& cost = *g_setup->cost;
    cost.BeginInput();
    std::int64_t loadNs = 0, framesNs = 0;
    std::int32_t played = 0;
    try {
        cost.BeginLoad(kLoadSteps);
        runner::GameRunner run(options);
        loadNs = cost.End();
        cost.ForgetWorstStep();
        cost.CountObjectsWith(
            [](const void* driver) {
                const ZT_GAME* game = static_cast<const ZT_DRIVER*>(driver)->Game();
                return game != nullptr ? game->lists.objects.Count() : 0;
            },
            &run.Driver());
        CheckStepWork(run.Game());
        for (std::int32_t frame = 0; frame < kFrames; ++frame) {
            const ZT_GAME& game = run.Game();
            cost.Begin(StepsOfFrame(game), "frame %d (scene %d, stage %d, stage frame %d)", frame,
                       static_cast<int>(game.scene.current), game.stage.index, game.stage.frame);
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
            framesNs += cost.End();
            ++played;
            sink.NextFrame();
            if (framesNs > kInputCpuNs) {
                break;
            }
        }
    } catch (const hvn::Error&) {
        // Project data that does not parse.
    }
    cost.EndInput();
    if (g_setup->report) {
        ReportWorstStep(loadNs, played, framesNs, cost.WorstStep());
    }
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned seed) {
    std::size_t changed = 0;
    if (seed % 6 == 0) {
        changed = MutateToMaxima(data, size, maxSize, seed / 6);
    } else if (seed % 3 == 0) {
        changed = MutateObjectCounts(data, size, maxSize, seed / 3);
    }
    return changed != 0 ? changed : MutateTreeValues(data, size, maxSize, seed);
}
