#pragma once
// Test helper: points sys/shell's "open" at a script that writes the arguments it was started
// with to a file, so that tests see what would have been opened and no browser starts.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "sys/shell/open.hpp"

namespace hvn::test {

class OpenRecorder {
public:
    explicit OpenRecorder(const std::filesystem::path& folder) : m_script(folder / "open.sh") {
        std::ofstream(m_script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\" && mv \"$0.args.tmp\" \"$0.args\"\n";
        std::filesystem::permissions(m_script, std::filesystem::perms::owner_all);
        sys::shell::SetOpenProgram(m_script.string());
    }
    ~OpenRecorder() { sys::shell::SetOpenProgram(""); }
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;

    // The arguments of the last start, one per line, and forgets them. Fails the test when the
    // script has not written them within five seconds.
    std::string received() {
        const std::filesystem::path args = argsFile();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!std::filesystem::exists(args)) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "the open program was not started within 5 s";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(args, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::filesystem::remove(args);
        return text;
    }

    // True when a start has been recorded and not yet read.
    bool started() const { return std::filesystem::exists(argsFile()); }

private:
    std::filesystem::path argsFile() const { return m_script.string() + ".args"; }

    std::filesystem::path m_script;
};

} // namespace hvn::test
