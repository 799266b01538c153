/*
 * Keeps the process arguments and reads them in two independent passes. ZT_ReadProgramRequest
 * looks for a two-dash argument that decides whether the game is played at all, and
 * ZT_ParseCommandLine collects the game's one-dash options. Both skip the program name and stop
 * looking for options at "--".
 */
#include "shell/zt_command_line.hpp"

namespace {

// A static inside the function is made on first use, so the list does not depend on the
// initialization order of other globals.
std::vector<std::string>& Arguments() {
    static std::vector<std::string> args;
    return args;
}

} // namespace

ZT_COMMAND_OPTIONS ZT_ParseCommandLine(const std::vector<std::string>& args) {
    ZT_COMMAND_OPTIONS options;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Copying starts after "--" itself: with -DINPUT -- -XINPUT, inputWord is 1 and unknown
        // holds "-XINPUT".
        if (arg == "--") {
            // The end of the options: what follows is no option, and the player takes no other words.
            options.unknown.insert(options.unknown.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg == "-LogLess") {
            options.logLevel = 0;
        } else if (arg == "-LogNormal") {
            options.logLevel = 1;
        } else if (arg == "-LogMore") {
            options.logLevel = 2;
        } else if (arg == "-DINPUT") {
            // Assigned, not masked: the default 257 becomes 1, and a later -XINPUT makes it 256,
            // so the last one wins.
            options.inputWord = ZT_INPUTWORD_JOYSTICK;
        } else if (arg == "-XINPUT") {
            options.inputWord = ZT_INPUTWORD_XINPUT;
        } else if (arg == "-DISPVER") {
            options.dispVer = true;
        } else {
            options.unknown.push_back(arg);
        }
    }
    return options;
}

std::string ZT_UnknownArgumentWarning(const std::string& arg) { return "Unknown command-line argument ignored: " + arg; }

// The first match returns: --version --help gives Version. The order of the tests matters, since
// "--", "--help" and "--version" would all match the two-dash prefix and be refused; "--helpme" is
// refused.
ZT_PROGRAM_REQUEST ZT_ReadProgramRequest(const std::vector<std::string>& args) {
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        if (arg == "--help") return {ZT_PROGRAM_REQUEST::KIND::Help, {}};
        if (arg == "--version") return {ZT_PROGRAM_REQUEST::KIND::Version, {}};
        if (arg.starts_with("--")) return {ZT_PROGRAM_REQUEST::KIND::Refused, arg};
    }
    return {};
}

// The option words are repeated here by hand, so a change to the comparisons in
// ZT_ParseCommandLine or ZT_ReadProgramRequest needs the same change in this text.
std::string ZT_HelpText() {
    return "Usage: halvern [OPTION]...\n"
           "Plays the game archive kortemvalise.DAT in the current folder, in a window; its saves go to\n"
           "the folder its data names (savedata/ beside the archive).\n"
           "\n"
           "Options (exactly as written):\n"
           "  -LogLess, -LogNormal, -LogMore  how much the log writes (the last one given wins)\n"
           "  -DINPUT                         only joystick-API pads\n"
           "  -XINPUT                         only XInput pads (the last of the two wins)\n"
           "  -DISPVER                        the data's and the game's versions drawn every frame\n"
           "  --help                          this text, then exit\n"
           "  --version                       the version, then exit\n"
           "  --                              the end of the options: what follows is none\n"
           "Another argument of one dash, and any after --, is named in a warning and ignored.\n"
           "\n"
           "Environment:\n"
           "  HALVERN_MEMORY_LIMIT     the memory the game may hold (512M, 1G, ...)\n"
           "  HALVERN_HEADLESS_FRAMES  without a display, the frames played before the end (120)\n"
           "  XDG_DATA_HOME            where the engine's cache folder is (~/.local/share)\n"
           "  SDL_VIDEODRIVER          offscreen or dummy: no window, as without a display\n"
           "\n"
           "Keys: halvern(6), and README.md (Playing) and player.md in the player's documentation\n"
           "(share/doc/halvern); the options window (Escape) assigns the\n"
           "buttons. GAME OVER waits for Z. Closing the window asks before it ends.\n"
           "SIGTERM, SIGINT and SIGHUP end the game as the close does, without asking, and save.\n"
           "\n"
           "Exit status:\n"
           "  0  the game ended as asked and its data was saved\n"
           "  1  it could not be played (the archive is missing or damaged, the start was refused),\n"
           "     an error ended it, or its data could not be saved\n"
           "  2  an argument it does not take\n";
}

std::string ZT_VersionText() { return std::string("halvern ") + ZT_ProgramVersion() + "\n"; }

std::string ZT_RefusedArgumentText(const std::string& arg) {
    return "halvern: unknown option " + arg + " (halvern --help lists the options)";
}

void ZT_SetCommandLine(int argc, const char* const* argv) {
    // The strings are copied, so argv need not outlive the call. A count of zero or less gives an
    // empty list, for which both readers return their defaults.
    Arguments().assign(argv, argv + (argc > 0 ? argc : 0));
}

// The reference is to the kept list itself, so another ZT_SetCommandLine call changes what its
// holder sees.
const std::vector<std::string>& ZT_CommandLine() { return Arguments(); }
