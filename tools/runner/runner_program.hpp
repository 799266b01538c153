#pragma once
// The runner program's work, beside its main (main.cpp) so that a test's program can run it with a
// frame of its own: its arguments, and the run, from the game's start to its end. The process is
// watched as the player's: from an end signal on, the game ends after the frame under way, through
// its save; a frame (or the end's save) still running a second after the signal has the last
// rankings and settings written from the watch, and the process ends with status 1 a second later
// at most (framework/core/engine/stuck_end.hpp, shell/game_start/zt_stuck_end_save.hpp).
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tools/runner/game_runner.hpp"

namespace runner {

struct ProgramArguments {
    RunnerOptions options;
    std::int32_t frames = 600;
    std::vector<std::uint32_t> words; // the button words of --input
    bool autopilot = false;
};

// Reads the command line into `out`; a status ends the program there: --help and --version on
// stdout (0), a file of --input that cannot be read (1), a wrong argument with the usage (2).
std::optional<int> ReadProgramArguments(int argc, const char* const* argv, ProgramArguments& out);

// Plays the game as the program does, its frame lines on stdout: the exit status. afterFrame, when
// given, is called after each frame with its number (a test's).
int RunProgram(const ProgramArguments& args, const std::function<void(std::int32_t frame)>& afterFrame = {});

} // namespace runner
