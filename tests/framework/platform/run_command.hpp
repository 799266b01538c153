#pragma once
// Other X clients started by the tests (xdotool, xclip, import).
#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

namespace hvn::test {

// Runs a shell command; its standard output, or nothing when it fails.
inline std::string RunCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    std::array<char, 256> buffer;
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    if (::pclose(pipe) != 0) return {};
    return out;
}

// The id of a viewable window titled exactly `title`; empty when there is none (yet).
inline std::string VisibleWindow(const std::string& title) {
    std::string id = RunCommand("xdotool search --onlyvisible --name '^" + title + "$' | head -n 1");
    while (!id.empty() && id.back() == '\n') id.pop_back();
    return id;
}

// Looks for that window every 10 ms, `tries` times at most, calling `step` between looks.
template <class Step>
std::string AwaitVisibleWindow(const std::string& title, int tries, Step step) {
    std::string id;
    for (int i = 0; i < tries && (id = VisibleWindow(title)).empty(); ++i) {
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
// that need this thread to answer them; gives up waiting after about ten seconds (the command is
// then left to finish on its own and its output is lost).
template <class Step>
std::string RunCommandWhile(const std::string& command, Step step) {
    auto result = std::make_shared<std::string>();
    std::packaged_task<void()> task([command, result] { *result = RunCommand(command); });
    std::future<void> done = task.get_future();
    std::thread(std::move(task)).detach();
    for (int i = 0; i < 1000; ++i) {
        step();
        if (done.wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) return *result;
    }
    return {};
}

} // namespace hvn::test
