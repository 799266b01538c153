#pragma once
// Other X clients started by the tests (xdotool, xclip, import). Each command has a deadline: one
// that does not end (a client waiting on a reply that never comes) is killed and fails the test.
#include <chrono>
#include <string>
#include <thread>

#include "tests/support/command_within.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn::test {

// Runs a shell command; its standard output, or nothing when it fails or has not ended within
// `limit` (the test then fails, naming it).
inline std::string RunCommand(const std::string& command, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    CommandRun run = RunWithin(command, limit);
    if (!run.ended || run.status != 0) return {};
    return std::move(run.out);
}

// The id of a viewable window titled exactly `title`; empty when there is none (yet).
inline std::string VisibleWindow(const std::string& title) {
    std::string id = RunCommand("xdotool search --onlyvisible --name '^" + title + "$' | head -n 1");
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

// Looks for that window every 10 ms for `limit` at most, calling `step` between looks.
template <class Step>
std::string AwaitVisibleWindow(const std::string& title, std::chrono::milliseconds limit, Step step) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::string id;
    while ((id = VisibleWindow(title)).empty() && std::chrono::steady_clock::now() < deadline) {
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return id;
}

// Gives the input focus to the viewable window titled `title` and returns its id; empty when that
// failed. A window not yet viewable refuses the focus (BadMatch), one just destroyed is gone
// (BadWindow), and xdotool's --sync would then wait for ever: every try looks the window up again
// and is bounded.
inline std::string FocusWindow(const std::string& title) {
    for (int i = 0; i < 20; ++i) {
        const std::string id = VisibleWindow(title);
        if (!id.empty() && !RunCommand("timeout 3 xdotool windowfocus --sync " + id + " && echo ok").empty()) return id;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return {};
}

// Runs the command on another thread while `step` runs on this one (every 10 ms), for commands
// that need this thread to answer them; the command has `limit` (as RunCommand).
template <class Step>
std::string RunCommandWhile(const std::string& command, Step step,
                            std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::string result;
    TestThread running("the thread of `" + command + "`", [&] { result = RunCommand(command, limit); });
    // The command is killed at its deadline: the thread ends soon after.
    running.joinStepping(
        [&] {
            step();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        },
        limit + std::chrono::seconds(10));
    return result;
}

} // namespace hvn::test
