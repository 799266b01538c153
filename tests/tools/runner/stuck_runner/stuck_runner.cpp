// The runner program with a frame that never ends, as a step that never returns would leave it:
// after StuckFrames frames it says so on stderr and sleeps for good. The runner's tests send it an
// end signal then. With STUCK_RUNNER_END_FIRST set in the environment it is asked to end before
// the game starts instead, so that the request meets the game's loading.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include "shell/game_start/zt_process_start.hpp"
#include "tools/runner/runner_program.hpp"

namespace {

// Past the runner's first snapshot of the rankings and settings, which the last-resort save writes.
constexpr std::int32_t StuckFrames = 40;

} // namespace

int main(int argc, char** argv) {
    runner::ProgramArguments args;
    ZT_PROCESS process;
    process.name = "stuck_runner";
    process.starter = ZT_STARTER::Runner;
    process.arguments = [&] { return runner::ReadProgramArguments(argc, argv, args); };
    process.run = [&] {
        if (std::getenv("STUCK_RUNNER_END_FIRST") != nullptr) std::raise(SIGTERM);
        return runner::RunProgram(args, [](std::int32_t frame) {
            if (frame + 1 < StuckFrames) return;
            ZT_ProcessText("stuck_runner: this frame does not end");
            for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
        });
    };
    return ZT_RunProcess(process);
}
