#pragma once
// Test helper for other programs a test runs through the shell (xdotool, xclip, ImageMagick, ldd):
// their output is read with a deadline, so a command that never ends (an X client waiting on a
// reply, a selection nobody serves) fails its test, named, and is ended, instead of holding the test
// until ctest's time-out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/child_wait.hpp"

extern char** environ;

namespace hvn::test {

struct CommandRun {
    std::string out;    // its standard output
    int status = -1;    // its wait status; -1 when it did not start or was ended past the deadline
    bool ended = false; // it ended by itself within the deadline
};

// Runs `command` with /bin/sh, standard input /dev/null, standard output read here, in a process
// group of its own. Past `limit` the group is killed and reaped, and the test fails naming the
// command.
inline CommandRun RunWithin(const std::string& command, std::chrono::milliseconds limit) {
    CommandRun run;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe for `" << command << "`: " << std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    char sh[] = "/bin/sh", dashC[] = "-c";
    std::string text = command;
    char* argv[] = {sh, dashC, text.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, sh, &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        ADD_FAILURE() << "cannot start `" << command << "`: " << std::strerror(spawned);
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto left = [&] {
        return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          deadline - std::chrono::steady_clock::now()));
    };
    bool late = false;
    for (;;) {
        pollfd ready{ends[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left().count()));
        if (polled == -1 && errno == EINTR) continue;
        if (polled <= 0) {
            late = polled == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n == -1 && errno == EINTR) continue;
        if (n <= 0) break; // the end of its output
        run.out.append(buffer, static_cast<size_t>(n));
    }
    ::close(ends[0]);
    const std::optional<int> status = WaitWithin(pid, late ? std::chrono::milliseconds(0) : left());
    if (status) {
        run.status = *status;
        run.ended = true;
    } else {
        ADD_FAILURE() << "`" << command << "` did not end within "
                      << std::chrono::duration_cast<std::chrono::seconds>(limit).count() << " s; it was killed";
    }
    return run;
}

} // namespace hvn::test
