// game_runner: plays a game archive headless and prints one line per frame:
// frame scene sub-state stage-index stage-frame live-objects score lives bombs state-hash.
// It starts as the player does (shell/game_start/zt_process_start.hpp); its work is
// runner_program.hpp's.
#include "shell/game_start/zt_process_start.hpp"
#include "tools/runner/runner_program.hpp"

int main(int argc, char** argv) {
    runner::ProgramArguments args;
    ZT_PROCESS process;
    process.name = "game_runner";
    process.starter = ZT_STARTER::Runner;
    process.arguments = [&] { return runner::ReadProgramArguments(argc, argv, args); };
    process.run = [&] { return runner::RunProgram(args); };
    return ZT_RunProcess(process);
}
