#pragma once
// A player started in a window on a display of the test's own, its "Application Error" box (SDL's,
// which names itself by _NET_WM_NAME) answered with Return as a user would, and a player that
// plays its title ended at SIGTERM, through its save.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/shell/player_program.hpp"
#include "tests/support/child_wait.hpp"
#include "tests/support/command_within.hpp"

extern char** environ;

namespace box_answer {

struct WindowedEnd {
    std::optional<int> status; // its wait status; none when it did not end
    bool boxed = false;        // its box came up and was answered
};

// Runs `command` with /bin/sh; its log is folder/player.log. Until it ends, or plays its title a
// second without a box (then SIGTERM), or a minute passes (scaled).
inline WindowedEnd RunAnsweringTheBox(const std::string& command, const std::string& display, const std::filesystem::path& folder) {
    WindowedEnd end;
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return end;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(player_program::Scaled(60));
    std::optional<std::chrono::steady_clock::time_point> playing;
    while (!end.status && std::chrono::steady_clock::now() < deadline &&
           (!playing || std::chrono::steady_clock::now() < *playing + std::chrono::seconds(1))) {
        int ended = 0;
        if (::waitpid(pid, &ended, WNOHANG) == pid) {
            end.status = ended;
            continue;
        }
        ::usleep(100'000);
        if (end.boxed) continue;
        if (!playing && player_program::ReadFile(folder / "player.log").find("AddTimeline - ST_TITLE") != std::string::npos) {
            playing = std::chrono::steady_clock::now();
        }
        const hvn::test::CommandRun box = hvn::test::RunWithin(
            "xwininfo -display " + display + " -root -tree | awk '/\"Application Error\"/ { print $1; exit }'", std::chrono::seconds(10));
        if (box.out.starts_with("0x")) {
            end.boxed = true;
            (void)hvn::test::RunWithin("DISPLAY=" + display + " xdotool key --window " + box.out.substr(0, box.out.find('\n')) + " Return",
                                       std::chrono::seconds(10));
        }
    }
    if (!end.status) {
        ::kill(pid, SIGTERM);
        end.status = hvn::test::WaitWithin(pid, std::chrono::seconds(20));
    }
    return end;
}

} // namespace box_answer
