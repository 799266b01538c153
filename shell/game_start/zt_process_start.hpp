#pragma once
// The one process start of the player and the headless runner, so that both meet the machine
// the same way: the standard streams they were started without are on /dev/null (done already,
// before any initialiser, framework/core/engine/standard_streams.hpp); a write to a pipe nobody
// reads or past the file-size limit (ulimit -f) fails, with EPIPE or EFBIG, as on a full disk,
// instead of ending the process unsaved at SIGPIPE or SIGXFSZ; too small an address space refuses
// the start before anything is loaded (shell/zt_address_space.hpp); an end signal (SIGTERM,
// SIGINT, SIGHUP) is the program's to answer, through the game's save (sys/win/process_thread.hpp);
// and an error no step caught, a std::exception of any kind (a thread that cannot start), ends it
// with status 1 and a line that says why. Every line of its own goes to stderr through the writer
// that never waits (sys/win/debug_output.hpp), in order with the log's.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/zt_address_space.hpp"

struct ZT_PROCESS {
    // The lead of the program's own lines ("game_runner: ...").
    const char* name = "halvern";
    // Which program it is, for the address space it needs (a window's graphics driver maps more).
    ZT_STARTER starter = ZT_STARTER::Player;
    // Whether the program answers the end signals itself (the player, the runner: through the
    // game's save); the demo builder leaves them their default action, ending it.
    bool catchEndSignals = true;
    // Reads the command line before anything is set up; a status ends the process there (--help,
    // --version, an argument it does not take).
    std::function<std::optional<int>()> arguments;
    // The program, with the end signals caught: its exit status.
    std::function<int()> run;
};

// Runs the process's steps in order: the signals, the arguments, the address space, the end
// signals' catch, the program (on a thread of its own, with a stack of the program's size, not
// RLIMIT_STACK's). Its exit status; the program's own lines are out before it returns.
int ZT_RunProcess(const ZT_PROCESS& process) noexcept;

// "<name>: <text>" on stderr, a line of its own, through the writer that never waits: dropped
// when stderr cannot take it now (a full pipe nobody reads), never waited for. Control characters
// in the text are shown, not sent (a file name's). Any thread.
void ZT_ProcessLine(const char* name, std::string_view text) noexcept;

// Outside text (a file's name, an argument, a game's) as a line names it: whole when it is at most
// `most` bytes, else its first characters within them, then "... (N bytes)", so that a line a
// stranger's text makes long stays a line a person reads. `whole`, when not 0, is the length of
// the text that `text` begins (a head cut from it before it was decoded), which is then named.
std::string ZT_ShownText(std::string_view text, std::size_t most = 80, std::size_t whole = 0);

// The line for a write to stdout that failed (errno `error`): "write error on standard output:
// No space left on device", as GNU tools say it.
std::string ZT_OutputErrorText(int error);

// Writes text on stdout and flushes it: true when written, else false after the line above on
// stderr (a full disk, /dev/full, a pipe its reader closed), so that the caller exits 1.
bool ZT_PrintOut(const char* name, std::string_view text) noexcept;

// A start that failed before the program's engine (the address space, the program's thread): the
// line as ZT_ProcessText says it, and where the program opens a window also in a box that starts
// no thread and on the log page, so that a start from a menu shows why it ended.
void ZT_TellStartFailure(const ZT_PROCESS& process, const std::string& line) noexcept;

// A line as it is (a usage text's line), the same way.
void ZT_ProcessText(std::string_view line) noexcept;

// Whether an end signal came while the program ran (any thread): a program without the engine
// (the runner) looks between its frames and ends through the game's save.
bool ZT_EndSignalled() noexcept;
