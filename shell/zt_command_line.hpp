#pragma once
// The player's command line: the program's arguments, kept by the process entry, and the options
// Main reads from them. Options are compared exactly and case-sensitively; the later of two
// options of one group wins; anything else is ignored, and named in a warning. "--" ends the
// options, as GNU programs have it: every argument after it is no option (named and ignored).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The input API bits of ZT_COMMAND_OPTIONS::inputWord.
inline constexpr std::int32_t ZT_INPUTWORD_JOYSTICK = 1; // -DINPUT alone
inline constexpr std::int32_t ZT_INPUTWORD_XINPUT = 256; // -XINPUT alone

struct ZT_COMMAND_OPTIONS {
    std::optional<std::int32_t> logLevel; // -LogLess 0, -LogNormal 1, -LogMore 2
    std::int32_t inputWord = ZT_INPUTWORD_JOYSTICK | ZT_INPUTWORD_XINPUT; // both by default
    bool dispVer = false;
    std::vector<std::string> unknown; // the arguments that are no option, in order
};

// args: the program name, then its arguments.
ZT_COMMAND_OPTIONS ZT_ParseCommandLine(const std::vector<std::string>& args);

// The warning logged for an argument that is no option.
std::string ZT_UnknownArgumentWarning(const std::string& arg);

// What the command line asks of the program before any game: "--help" and "--version" print
// their text on stdout and end it with status 0; any other argument of two dashes is refused
// with status 2, where a single dash's stays a warning (the options above are the game's own).
// The first of them decides; none after "--" counts.
struct ZT_PROGRAM_REQUEST {
    enum class KIND { Play, Help, Version, Refused };
    KIND kind = KIND::Play;
    std::string refused; // the refused argument
};
ZT_PROGRAM_REQUEST ZT_ReadProgramRequest(const std::vector<std::string>& args);

// The texts: the help (lines ending in '\n'), the version line, the refusal's line (without the
// newline).
std::string ZT_HelpText();
std::string ZT_VersionText();
std::string ZT_RefusedArgumentText(const std::string& arg);

// The program's version, from the build.
const char* ZT_ProgramVersion();

// The arguments as the process was given them, program name first. Set once by main before the
// engine starts; read on the application thread.
void ZT_SetCommandLine(int argc, const char* const* argv);
const std::vector<std::string>& ZT_CommandLine();
