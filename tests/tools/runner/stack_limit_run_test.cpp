// The player and the runner under a small stack limit (ulimit -s, which glibc's default thread
// stack follows and which is the process's first thread's whole stack): every thread of theirs,
// and the libraries' threads, have stacks of the program's size, so both play to their end. Not
// 16 KiB: there the dynamic loader, mapping the player's 96 libraries before main, takes all but
// about 1 KiB of it beside the environment, and a start with a few hundred bytes more environment
// (ctest's) ends in the loader now and then, before any code of the program's runs. The programs
// get a small environment of their own: at 24 KiB the loader's edge is about 8 KiB of it, which a
// CI machine's environment can pass.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/command_within.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"

const char* HvnGameRunnerPath(); // tests/tools/runner/CMakeLists.txt
const char* HvnPlayerPath();

namespace stack_limit_run_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(StackLimit, ThePlayerAndTheRunnerPlayUnderASmallStackLimit) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's run-time sets itself up on the first thread's stack, before main";
#endif
    const hvn::test::ScratchSubfolder folder("stack_limit");
    const fs::path archive = hvn::test::WriteChangedDemo(folder.path, {});
    const std::string runner = "'" + std::string(HvnGameRunnerPath()) + "' '" + archive.string() + "' --frames 60";
    const std::string player = "env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy HALVERN_HEADLESS_FRAMES=30 '" +
                               std::string(HvnPlayerPath()) + "'";
    for (const int kib : {24, 32, 48, 64}) {
        for (const std::string& program : {runner, player}) {
            SCOPED_TRACE("ulimit -s " + std::to_string(kib) + ": " + program);
            const hvn::test::CommandRun run = hvn::test::RunWithin(
                "cd '" + folder.path.string() + "' && ulimit -s " + std::to_string(kib) + " && exec env -i PATH=/usr/bin:/bin XDG_DATA_HOME='" +
                    (folder.path / "xdg").string() + "' " + program + " > program.log 2>&1",
                std::chrono::seconds(60));
            const std::string log = ReadFile(folder.path / "program.log");
            ASSERT_TRUE(run.ended) << log;
            ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << log;
            EXPECT_EQ(WEXITSTATUS(run.status), 0) << log;
        }
    }
}

} // namespace stack_limit_run_test
