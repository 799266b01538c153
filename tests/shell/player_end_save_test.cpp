// What the player's end says it saved: a last-resort save (the end watch's, for a game stuck at an
// end signal) that wrote score.bin is not told as a save that failed, also when the game's thread
// comes back while it writes and the shutdown's own save is refused for it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/support/child_wait.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/program_start.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace player_end_save_test {

namespace fs = std::filesystem;

// The player whose frame ends as the test asks (stuck_player/), beside this program.
fs::path StuckPlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "stuck_player"; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PlayerEndSave, ALastResortSaveThatWroteScoreBinIsNotToldAsFailed) {
    const hvn::test::ScratchSubfolder scratch{"player_end_save"};
    hvn::test::WriteChangedDemo(scratch.path, {});
    const pid_t pid = hvn::test::StartProgram(StuckPlayerPath(), scratch.path, {"-LogNormal"},
                                              {"STUCK_PLAYER_RETURNS_AT_LAST_RESORT=1"});
    ASSERT_GT(pid, 0);
    const fs::path log = scratch.path / "player.log";
    bool there = false;
    for (int waited = 0; !there && waited < 60'000; waited += 10) {
        there = ReadFile(log).find("stuck_player: this frame ends at the last-resort save") != std::string::npos;
        if (!there) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(there) << ReadFile(log);
    ::kill(pid, SIGTERM);
    const int status = hvn::test::WaitForChild(pid, "the stuck player", std::chrono::seconds(20));
    const std::string text = ReadFile(log);
    ASSERT_TRUE(status != -1 && WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 1) << text;
    EXPECT_NE(text.find("[error] Main: the game did not reach its shutdown after the request to end: its last "
                        "rankings and settings are saved"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("the game's data could not be saved"), std::string::npos) << text;
    EXPECT_TRUE(fs::is_regular_file(scratch.path / "savedata" / "score.bin")) << text;
}

} // namespace player_end_save_test
