#pragma once
// Helpers for tests that run engine subsystems: a scratch working directory and the debugger
// output (stderr) collected as lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace hvn::test {

// Message boxes print to stderr instead of waiting for a click.
inline void UseHeadlessMessageBoxes() {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

// Makes a fresh directory, makes it the working directory, and undoes both at the end.
class ScopedWorkingDirectory {
public:
    ScopedWorkingDirectory() : m_previous(std::filesystem::current_path()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "hvn-test-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
        std::filesystem::current_path(m_path);
    }
    ~ScopedWorkingDirectory() {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_path;
};

inline std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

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
        if (!m_taken) testing::internal::GetCapturedStderr();
    }
    // Every line, time stamps removed.
    std::vector<std::string> take() {
        m_taken = true;
        std::vector<std::string> lines = SplitLines(testing::internal::GetCapturedStderr());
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
