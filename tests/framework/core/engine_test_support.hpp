#pragma once
// Helpers for tests that run engine subsystems: a scratch working directory and the debugger
// output (stderr) collected as lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_folder.hpp"
#include "tests/support/captured_stderr.hpp"

namespace hvn::test {

// Message boxes print to stderr instead of waiting for a click.
inline void UseHeadlessMessageBoxes() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

// A scratch folder that is also the working directory while the object lives.
class ScopedWorkingDirectory {
public:
    ScopedWorkingDirectory() : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(path());
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(m_previous); }
    std::filesystem::path path() const { return m_folder.native(""); }

private:
    ScratchFolder m_folder;
    std::filesystem::path m_previous;
};

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// A debugger-output line without its time stamp: "12: [info] text" gives "[info] text"; other
// lines stay as they are.
inline std::string WithoutTime(const std::string& line) {
    const size_t colon = line.find(": ");
    if (colon == std::string::npos || colon == 0) return line;
    for (size_t i = 0; i < colon; ++i) {
        if (line[i] < '0' || line[i] > '9') return line;
    }
    return line.substr(colon + 2);
}

// Collects stderr from construction until take().
class StderrCapture {
public:
    StderrCapture() { testing::internal::CaptureStderr(); }
    ~StderrCapture() {
        if (!m_taken) hvn::test::CapturedStderr();
    }
    // Every line, time stamps removed.
    std::vector<std::string> take() {
        m_taken = true;
        std::vector<std::string> lines = SplitLines(hvn::test::CapturedStderr());
        for (std::string& line : lines) line = WithoutTime(line);
        return lines;
    }

private:
    bool m_taken = false;
};

// True when `expected` occurs in `lines` in this order (other lines may come between).
inline testing::AssertionResult ContainsInOrder(const std::vector<std::string>& lines,
                                                const std::vector<std::string>& expected) {
    size_t next = 0;
    for (const std::string& line : lines) {
        if (next < expected.size() && line == expected[next]) ++next;
    }
    if (next == expected.size()) return testing::AssertionSuccess();
    std::string all;
    for (const std::string& line : lines) all += "  " + line + "\n";
    return testing::AssertionFailure() << "missing or out of order: \"" << expected[next] << "\" in\n" << all;
}

} // namespace hvn::test
