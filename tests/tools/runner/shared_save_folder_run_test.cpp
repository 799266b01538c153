// Two games whose data name one save folder, played in turn: each keeps the other's save aside at
// its start, and each game's rankings must go on naming its own replays, also in a folder past the
// kept saves' scan.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QD/qd_hash.hpp"
#include "QD/qd_node_read.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/zt_save_file.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tests/tools/runner/shared_save_folder.hpp"
#include "tools/runner/game_runner.hpp"

namespace shared_save_folder_run_test {

namespace fs = std::filesystem;

using namespace shared_save_folder;

// Where the two games' save folder stands.
enum class FOLDER {
    Plain,
    // More entries than the kept saves' scan looks at, so a kept save may lie past it (the 100,001
    // files and each run's listings of them take about 6 s of the case's 8).
    PastTheScansBound,
};

void PrintTo(FOLDER folder, std::ostream* out) { *out << static_cast<int>(folder); }

struct SharedSaveFolder : ::testing::TestWithParam<FOLDER> {};

// Game A ranks and writes its replay; game B, another title in the same save folder, keeps A's
// save aside (and removes the temporaries a cut save of A's left), ranks in fresh rankings and
// writes its own; A takes its save back. Every replay each
// game's rankings list is still that game's: the bytes it wrote, under the name its rankings give.
TEST_P(SharedSaveFolder, EachGamesRankingsKeepNamingItsOwnReplays) {
    hvn::test::ScratchSubfolder dir{"shared_save_folder"};
    const fs::path save = dir.path / "save";
    const auto options = [&](const char* game, const std::string& title) {
        runner::RunnerOptions o;
        o.archive = hvn::test::WriteChangedDemo(dir.path / game, [&](QD_PROJECT& p) { p.TITLE = title; }).string();
        o.tick = 0x1234u;
        o.saveFolder = save.string();
        return o;
    };
    const runner::RunnerOptions a = options("a", "Game A");
    const runner::RunnerOptions b = options("b", "Game B");
    const fs::path score = save / ZT_SCORE_FILE_NAME;
    const fs::path keptA = ZT_KeptSavePath(score, QD_NameHash("Game A"));
    const fs::path keptB = ZT_KeptSavePath(score, QD_NameHash("Game B"));
    if (GetParam() == FOLDER::PastTheScansBound) {
        fs::create_directories(save);
        for (std::size_t i = 0; i <= ZT_MAX_DAMAGED_SCAN; ++i) {
            const fs::path filler = save / ("filler" + std::to_string(i));
            const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0) << filler;
            ::close(fd);
        }
    }

    REPLAYS ofA;
    {
        runner::GameRunner run(a);
        ASSERT_TRUE(PlayToTheRanking(run, 0)) << "game A was not ranked";
        ofA = ListedReplays(run, score);
    }
    ASSERT_FALSE(ofA.empty()) << "game A's rankings list no replay";
    // A's last save cut short (killed, the power cut) left its temporaries: B's start removes them.
    const std::vector<fs::path> cut = {save / "score.bin.part-99999-0", save / "replay0000.bin.part-99999-1"};
    for (const fs::path& temporary : cut) std::ofstream(temporary) << "half a save";
    REPLAYS ofB;
    {
        runner::GameRunner run(b);
        for (const fs::path& temporary : cut) EXPECT_FALSE(fs::exists(temporary)) << temporary << " was left";
        ASSERT_TRUE(PlayToTheRanking(run, kHeldLeft)) << "game B was not ranked";
        ofB = ListedReplays(run, score);
        ASSERT_FALSE(ofB.empty()) << "game B's rankings list no replay";
        EXPECT_EQ(ListedReplays(run, keptA), ofA) << "game A's replays, its save kept aside, were written over";
    }
    EXPECT_NE(ofA.begin()->second, ofB.begin()->second) << "the two games played alike: nothing told apart";
    {
        runner::GameRunner run(a);
        for (std::int32_t f = 0; f < 10; ++f) run.Frame(0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(keptA))) << "game A did not take its save back";
        EXPECT_EQ(ListedReplays(run, score), ofA) << "game A, back, lists replays that are not the ones it wrote";
        EXPECT_EQ(ListedReplays(run, keptB), ofB) << "game B's replays were written over";
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SharedSaveFolder,
                         ::testing::Values(FOLDER::Plain, FOLDER::PastTheScansBound),
                         [](const ::testing::TestParamInfo<FOLDER>& info) {
                             switch (info.param) {
                             case FOLDER::Plain: return std::string("plain");
                             case FOLDER::PastTheScansBound: return std::string("past_the_scans_bound");
                             }
                             return std::string("unknown");
                         });

} // namespace shared_save_folder_run_test
