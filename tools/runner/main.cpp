// game_runner: plays a game archive headless and prints one line per frame:
// frame scene sub-state stage-index stage-frame live-objects score lives bombs state-hash.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "framework/core/base/error.hpp"
#include "framework/core/engine/standard_streams.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/win/terminal_text.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"
#include "tools/runner/runner_log.hpp"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: game_runner ARCHIVE [--tick N | --clock] [--frames N] "
                 "[--input FILE | --autopilot]\n"
                 "  FILE holds one button word per line (hexadecimal); frames past its end hold 0.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // Done already, before any initialiser: a closed fd 0 to 2 is on /dev/null, so that no file opened
    // here becomes stdout or stderr.
    hvn::detail::OpenClosedStandardStreams();
    runner::RunnerOptions options;
    options.memoryLimit = true;
    std::int32_t frames = 600;
    std::vector<std::uint32_t> words;
    bool autopilot = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--tick" && hasValue) {
            options.tick = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 0));
        } else if (arg == "--clock") {
            options.tick.reset();
        } else if (arg == "--frames" && hasValue) {
            frames = static_cast<std::int32_t>(std::strtol(argv[++i], nullptr, 0));
        } else if (arg == "--autopilot") {
            autopilot = true;
        } else if (arg == "--input" && hasValue) {
            std::ifstream in(argv[++i]);
            if (!in) {
                std::fprintf(stderr, "game_runner: cannot read %s\n", hvn::sys::win::TerminalText(argv[i]).c_str());
                return 1;
            }
            std::string line;
            while (std::getline(in, line)) {
                words.push_back(static_cast<std::uint32_t>(std::strtoul(line.c_str(), nullptr, 16)));
            }
        } else if (!arg.starts_with("--") && options.archive.empty()) {
            options.archive = arg;
        } else {
            return Usage();
        }
    }
    if (options.archive.empty() || frames < 0) {
        return Usage();
    }
    // The game's warnings and errors on stderr, as the player's; past every thread that logs.
    const runner::RunnerLog log;
    try {
        runner::GameRunner game(options);
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            std::uint32_t word = 0;
            if (autopilot) {
                word = runner::AutopilotWord(frame, {game.Game().scene.current, game.Game().stage.frame, game.Game().continueScreen.showing});
            } else if (static_cast<std::size_t>(frame) < words.size()) {
                word = words[static_cast<std::size_t>(frame)];
            }
            std::printf("%s\n", runner::FormatFrameLine(game.Frame(word)).c_str());
        }
        // A save that failed was logged with its reason; as the player, the run then fails.
        std::fflush(stdout);
        if (!game.End()) {
            std::fprintf(stderr, "game_runner: %s\n", ZT_SAVE_FAILED_TEXT);
            return 1;
        }
    } catch (const hvn::Error& e) {
        // The message names the game's files: its control characters are shown, not sent.
        std::fprintf(stderr, "game_runner: %s\n", hvn::sys::win::TerminalText(hvn::Unicode::ToUTF8(e.message())).c_str());
        return 1;
    }
    return 0;
}
