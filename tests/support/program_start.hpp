#pragma once
// Test helper for the tests that run a program of the player's (the player, the runner, the demo
// builder) as a child process, as a user's shell or launcher starts it: its environment, its
// standard streams, a pipe for its stderr that nothing reads.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace hvn::test {

// A program's standard streams. By default stderr is folder/player.log (the log; streams.log names
// another) and stdout the same file.
struct STREAMS {
    int err = -1;        // stderr on this fd instead
    int out = -1;        // stdout on this fd instead of stderr's
    bool closed = false; // fds 0 to 2 all closed instead
    const char* log = "player.log"; // the log's name in the folder
};

// Starts a player program in `folder`, offscreen, silent and with a memory limit of 512M unless
// `env` sets the drivers or the limit; a variable `env` sets replaces this process's, and one it
// names without "=" is left unset. SIGPIPE and SIGXFSZ are at their default, whatever this
// process does with them.
// Its process id, or -1.
inline pid_t StartProgram(const std::filesystem::path& programPath, const std::filesystem::path& folder,
                          const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {},
                          const STREAMS& streams = {}) {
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
    const std::string logPath = (folder / streams.log).string();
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

// A pipe that nothing reads, filled before the start (a paused pager, a launcher that never
// reads): filled through a non-blocking write end, then made blocking again, as a player finds
// it. Both ends are closed with the object.
class FullPipe {
public:
    FullPipe() {
        if (pipe2(m_ends, O_CLOEXEC) != 0) return;
        const int flags = fcntl(m_ends[1], F_GETFL);
        fcntl(m_ends[1], F_SETFL, flags | O_NONBLOCK);
        const std::string block(4096, 'x');
        while (write(m_ends[1], block.data(), block.size()) > 0) {
        }
        while (write(m_ends[1], "x", 1) > 0) {
        }
        fcntl(m_ends[1], F_SETFL, flags);
    }
    ~FullPipe() {
        closeWriteEnd();
        if (m_ends[0] >= 0) close(m_ends[0]);
    }
    FullPipe(const FullPipe&) = delete;
    FullPipe& operator=(const FullPipe&) = delete;

    int writeEnd() const { return m_ends[1]; }
    // Once the player has its own: the pipe is then the player's alone.
    void closeWriteEnd() {
        if (m_ends[1] >= 0) close(m_ends[1]);
        m_ends[1] = -1;
    }

private:
    int m_ends[2] = {-1, -1};
};

} // namespace hvn::test
