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
