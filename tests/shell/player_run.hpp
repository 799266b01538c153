#pragma once
// The player program run as a child process in a folder of its own, headless, silent and at a
// memory limit of 512M unless the test's variables say otherwise: its start, its wait within a
// deadline, its exit status and its log. Shared by the whole-program tests.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_wait.hpp"

extern char** environ;

namespace player_run {

namespace fs = std::filesystem;

// The player sits in the build tree's shell folder, two levels above this program's folder.
inline fs::path PlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "../../shell/halvern"; }

// The player whose frame 60 never ends (stuck_player/), beside this program.
inline fs::path StuckPlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "stuck_player"; }

// A player's standard streams. By default stderr is folder/player.log (the log) and stdout the
// same file.
struct STREAMS {
    int err = -1;        // stderr on this fd instead
    int out = -1;        // stdout on this fd instead of stderr's
    bool closed = false; // fds 0 to 2 all closed instead
};

// Starts a player program in `folder`, offscreen, silent and with a memory limit of 512M unless
// `env` sets the drivers or the limit; a variable `env` sets replaces this process's, and one it
// names without "=" is left unset. SIGPIPE and SIGXFSZ are at their default, whatever this
// process does with them.
// Its process id, or -1.
inline pid_t StartProgram(const fs::path& programPath, const fs::path& folder, const std::vector<std::string>& args,
                   const std::vector<std::string>& extraEnv = {}, const STREAMS& streams = {}) {
    const std::string program = programPath.string();
    std::vector<std::string> env;
    std::copy_if(extraEnv.begin(), extraEnv.end(), std::back_inserter(env),
                 [](const std::string& e) { return e.find('=') != std::string::npos; });
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    const auto chosen = [&](std::string_view entry) {
        return std::any_of(extraEnv.begin(), extraEnv.end(),
                           [&](const std::string& e) { return nameOf(e) == nameOf(entry); });
    };
    if (!chosen("SDL_VIDEODRIVER=")) env.push_back("SDL_VIDEODRIVER=offscreen");
    if (!chosen("SDL_AUDIODRIVER=")) env.push_back("SDL_AUDIODRIVER=dummy");
    // The limit the crafted cases are held to, whatever the machine.
    if (!chosen("HALVERN_MEMORY_LIMIT=")) env.push_back("HALVERN_MEMORY_LIMIT=512M");
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("SDL_VIDEODRIVER=") && !entry.starts_with("SDL_AUDIODRIVER=") &&
            !entry.starts_with("HALVERN_MEMORY_LIMIT=") && !chosen(entry)) {
            env.push_back(entry);
        }
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = (folder / "player.log").string();
    if (streams.closed) {
        for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addclose(&actions, fd);
    } else {
        if (streams.err >= 0) {
            posix_spawn_file_actions_adddup2(&actions, streams.err, STDERR_FILENO);
        } else {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        }
        posix_spawn_file_actions_adddup2(&actions, streams.out >= 0 ? streams.out : STDERR_FILENO, STDOUT_FILENO);
    }
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

inline pid_t StartPlayer(const fs::path& folder, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnv = {}, const STREAMS& streams = {}) {
    return StartProgram(PlayerPath(), folder, args, extraEnv, streams);
}

// The waits here are guards against a player that never gets there, sized for a plain build; a
// sanitizer pass that runs players several times slower scales them (HVN_TEST_WAIT_SCALE, its
// preset's environment), as it scales ctest's own time-out.
inline int Scaled(int seconds) {
    const char* scale = std::getenv("HVN_TEST_WAIT_SCALE");
    const int factor = scale != nullptr ? std::atoi(scale) : 1;
    return seconds * std::clamp(factor, 1, 10);
}

// A whole player's run, from its start to its end: its bound, after which it is killed and its test
// fails. Most players take seconds; under ASan the memory cases took up to 170 s beside a whole CI
// pass on two cores, where ctest gives those tests 480 s.
inline std::chrono::seconds PlayerDeadline() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int sanitizer = 4;
#else
    constexpr int sanitizer = 1;
#endif
    return std::chrono::seconds(Scaled(60) * sanitizer);
}

// Waits for the player; its exit status, or -1 when it did not exit normally or was killed past
// its deadline (the test then fails, saying so).
inline int WaitPlayer(pid_t pid) {
    if (pid <= 0) return -1;
    const int status = hvn::test::WaitForChild(pid, "the player", PlayerDeadline());
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline int RunPlayer(const fs::path& folder, const std::vector<std::string>& args,
              const std::vector<std::string>& extraEnv = {}) {
    return WaitPlayer(StartPlayer(folder, args, extraEnv));
}

// Most tests here look at what the start, the load, the title's first frame and the shutdown do,
// which a few frames show as well as the headless run's 120: those frames were most of a player's
// CPU time (the software renderer), and two seconds of its wall time.
inline const std::string kFewFrames = "HALVERN_HEADLESS_FRAMES=10";

inline int RunPlayerBriefly(const fs::path& folder, const std::vector<std::string>& args,
                     std::vector<std::string> extraEnv = {}) {
    extraEnv.push_back(kFewFrames);
    return RunPlayer(folder, args, extraEnv);
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace player_run
