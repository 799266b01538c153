#pragma once
// The player program (build/shell/halvern) run as a child process in a folder of its own, as the
// whole-program tests run it: headless and silent unless told otherwise, its log in the folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_wait.hpp"
#include "tests/support/program_start.hpp"

extern char** environ;

namespace player_program {

namespace fs = std::filesystem;

// The player sits in the build tree's shell folder, two levels above this program's folder.
inline fs::path PlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "../../shell/halvern"; }

using hvn::test::FullPipe;
using hvn::test::StartProgram;
using hvn::test::STREAMS;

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

// The player ending after `frames` frames: the crafted games whose every frame past the first few
// asks the same play only those, where each frame of full pools takes seconds under the sanitizers.
inline int RunPlayerFor(const fs::path& folder, std::int32_t frames, const std::vector<std::string>& args,
                        std::vector<std::string> extraEnv = {}) {
    extraEnv.push_back("HALVERN_HEADLESS_FRAMES=" + std::to_string(frames));
    return RunPlayer(folder, args, extraEnv);
}

class PlayerProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(PlayerPath())) << PlayerPath(); }
    fs::path Folder(const std::string& name) { return fs::current_path() / name; }
};

} // namespace player_program
