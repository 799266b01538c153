#include "tools/runner/runner_program.hpp"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>

#include "framework/core/engine/stuck_end.hpp"
#include "shell/game_start/zt_process_start.hpp"
#include "shell/game_start/zt_stuck_end_save.hpp"
#include "shell/zt_command_line.hpp"
#include "sys/win/process_thread.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/runner_log.hpp"

namespace runner {

namespace {

constexpr const char* kName = "game_runner";

constexpr std::string_view kUsage[] = {
    "usage: game_runner ARCHIVE [--tick N | --clock] [--frames N] [--input FILE | --autopilot]",
    "  FILE holds one button word per line (hexadecimal); frames past its end hold 0.",
};

constexpr std::string_view kHelp[] = {
    "  --tick N     the tick count that seeds the random generators (0)",
    "  --clock      the clock seeds them instead",
    "  --frames N   the frames played (600)",
    "  --autopilot  the demo's autopilot presses the buttons",
    "  --help       this text, then exit",
    "  --version    the version, then exit",
    "  --           the end of the options: the next argument is the archive",
    "N is a whole number in decimal digits (--tick up to 4294967295).",
    "Saves go to the folder the game's data names, under the current folder.",
    "SIGTERM, SIGINT and SIGHUP end the game between two frames; it saves, as at its end.",
    "Exit status: 0 played and saved; 1 refused, failed or not saved (the reason on stderr);",
    "2 a wrong argument.",
};

int Usage() {
    for (const std::string_view line : kUsage) ZT_ProcessText(line);
    return 2;
}

// On stdout, asked for: 0 when it was written, else 1 and the line that says why.
int Print(const std::string& text) { return ZT_PrintOut(kName, text) ? 0 : 1; }

// A number of an option, read whole: decimal digits only, no sign, no base, at most `most`.
std::optional<std::uint64_t> WholeNumber(std::string_view text, std::uint64_t most) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || text.front() < '0' || text.front() > '9' || error != std::errc{} ||
        end != text.data() + text.size() || value > most) {
        return std::nullopt;
    }
    return value;
}

// "game_runner: --frames takes a whole number of frames, not 'x'", and the usage: status 2.
int NotAWholeNumber(std::string_view option, std::string_view unit, std::string_view text) {
    ZT_ProcessLine(kName, std::string(option) + " takes a whole number of " + std::string(unit) + ", not '" +
                              ZT_ShownText(text) + "'");
    return Usage();
}

} // namespace

std::optional<int> ReadProgramArguments(int argc, const char* const* argv, ProgramArguments& out) {
    out.options.memoryLimit = true;
    bool options = true; // until "--"
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!options || !arg.starts_with("--")) {
            if (!out.options.archive.empty()) return Usage();
            out.options.archive = arg;
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--help") {
            std::string text;
            for (const std::string_view line : kUsage) text.append(line).push_back('\n');
            for (const std::string_view line : kHelp) text.append(line).push_back('\n');
            return Print(text);
        } else if (arg == "--version") {
            return Print(std::string(kName) + " " + ZT_ProgramVersion() + "\n");
        } else if (arg == "--tick" && hasValue) {
            const std::optional<std::uint64_t> tick = WholeNumber(argv[++i], std::numeric_limits<std::uint32_t>::max());
            if (!tick) return NotAWholeNumber(arg, "ticks", argv[i]);
            out.options.tick = static_cast<std::uint32_t>(*tick);
        } else if (arg == "--clock") {
            out.options.tick.reset();
        } else if (arg == "--frames" && hasValue) {
            const std::optional<std::uint64_t> frames = WholeNumber(argv[++i], std::numeric_limits<std::int32_t>::max());
            if (!frames) return NotAWholeNumber(arg, "frames", argv[i]);
            out.frames = static_cast<std::int32_t>(*frames);
        } else if (arg == "--autopilot") {
            out.autopilot = true;
        } else if (arg == "--input" && hasValue) {
            std::ifstream in(argv[++i]);
            if (!in) {
                ZT_ProcessLine(kName, std::string("cannot read ") + argv[i]);
                return 1;
            }
            std::string line;
            while (std::getline(in, line)) {
                out.words.push_back(static_cast<std::uint32_t>(std::strtoul(line.c_str(), nullptr, 16)));
            }
        } else {
            return Usage();
        }
    }
    if (out.options.archive.empty()) {
        return Usage();
    }
    return std::nullopt;
}

namespace {

int Play(const ProgramArguments& args, const std::function<void(std::int32_t)>& afterFrame) {
    try {
        GameRunner game(args.options);
        ZT_STUCK_END_SAVE stuckEnd(game.Score().Snapshot());
        std::int32_t frame = 0;
        int outputError = 0; // errno of a frame line that could not be written
        for (; frame < args.frames && !ZT_EndSignalled(); ++frame) {
            std::uint32_t word = 0;
            if (args.autopilot) {
                word = AutopilotWord(frame, {game.Game().scene.current, game.Game().stage.frame,
                                             game.Game().continueScreen.showing});
            } else if (static_cast<std::size_t>(frame) < args.words.size()) {
                word = args.words[static_cast<std::size_t>(frame)];
            }
            const std::string line = FormatFrameLine(game.Frame(word)) + "\n";
            errno = 0;
            if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size() || std::ferror(stdout)) {
                outputError = errno != 0 ? errno : EIO;
            }
            // As the player's: what the watch's last-resort save writes, at most 30 frames old.
            game.Score().RefreshSnapshot();
            if (afterFrame) afterFrame(frame);
            if (outputError != 0) {
                ++frame;
                break;
            }
        }
        if (outputError == 0 && (errno = 0, std::fflush(stdout) != 0)) outputError = errno != 0 ? errno : EIO;
        if (outputError != 0) {
            // The lines are lost: the game ends and saves all the same, and the run fails.
            ZT_ProcessLine(kName, ZT_OutputErrorText(outputError));
        } else if (frame < args.frames) {
            ZT_ProcessLine(kName, "asked to end after " + std::to_string(frame) + " frames: the game ends and saves");
        }
        // A save that failed was logged with its reason; as the player, the run then fails.
        const bool saved = game.End();
        if (ZT_LastResortSaved(saved, &stuckEnd, game.SaveFailedBeforeEnd())) {
            ZT_ProcessLine(kName, ZT_LAST_RESORT_SAVED_TEXT);
            return 1;
        }
        if (!saved) {
            ZT_ProcessLine(kName, ZT_SAVE_FAILED_TEXT);
            return 1;
        }
        if (outputError != 0) return 1;
    } catch (const StartRefused&) {
        // Its line is out, the player's.
        return 1;
    }
    return 0;
}

} // namespace

int RunProgram(const ProgramArguments& args, const std::function<void(std::int32_t)>& afterFrame) {
    // The game's warnings and errors on stderr, as the player's; past every thread that logs.
    const RunnerLog log;
    // This thread is the one the watch may find stuck: its end is the process's, nothing to let go.
    hvn::detail::EndWatch watch(&hvn::sys::win::FirstEndSignalTime, {});
    watch.running({});
    const int status = Play(args, afterFrame);
    watch.ending();
    // The watch asked for the end as the run came back: its status.
    return watch.stop() ? 1 : status;
}

} // namespace runner
