// A game played through the runner while its save folder changes under it or holds what a
// stranger left: a save of another game put back during the play, a kept save named in capitals (as
// a case-insensitive folder's lookup takes it back), a replay's name that holds no file. The
// other game's replays stay its own, and the game's own replay is saved. And a kept save's name
// with Unicode's format characters reaches the runner program's stderr with them escaped.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "QD/qd_hash.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/zt_save_file.hpp"
#include "tests/support/folder_swap.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tests/tools/runner/shared_save_folder.hpp"
#include "tools/runner/game_runner.hpp"

const char* HvnGameRunnerPath(); // the runner program (tests/tools/runner/CMakeLists.txt)

namespace save_folder_changes_run_test {

namespace fs = std::filesystem;
using namespace shared_save_folder;

// Where game B's save is while game A plays.
enum class BACK {
    KeptName,    // moved away before A starts, put back under its kept name at frame 300
    ScoreBin,    // moved away before A starts, put back as score.bin at frame 300
    InCapitals,  // there from the start, kept as "SCORE.BIN.GAME-<HASH>"
};

void PrintTo(BACK back, std::ostream* out) { *out << static_cast<int>(back); }

struct SaveComesBack : ::testing::TestWithParam<BACK> {};

// B ranks first (its row 00 names replay0000.bin); A plays in the same folder while B's save is
// away, put back or named in capitals; A's ranking takes another number, its save keeps B's aside,
// and B's save lists the bytes B wrote.
TEST_P(SaveComesBack, ItsReplaysStayItsOwn) {
    hvn::test::ScratchSubfolder dir{"save_comes_back"};
    const fs::path save = dir.path / "save";
    const fs::path score = save / ZT_SCORE_FILE_NAME;
    const fs::path keptB = ZT_KeptSavePath(score, QD_NameHash("Game B"));
    REPLAYS ofB;
    {
        runner::GameRunner run(GameIn(dir.path, "b", "Game B", save));
        ASSERT_TRUE(PlayToTheRanking(run, kHeldLeft)) << "game B was not ranked";
        ASSERT_TRUE(run.End());
        ofB = ListedReplays(run, score);
    }
    ASSERT_FALSE(ofB.empty()) << "game B's rankings list no replay";
    std::string capitals = keptB.filename().string();
    for (char& c : capitals) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const fs::path away = dir.path / "away.bin";
    fs::rename(score, GetParam() == BACK::InCapitals ? save / capitals : away);
    const fs::path back = GetParam() == BACK::KeptName ? keptB : score;
    fs::path nowB = GetParam() == BACK::InCapitals ? save / capitals : keptB;
    {
        runner::GameRunner run(GameIn(dir.path, "a", "Game A", save));
        const auto putBack = [&](std::int32_t frame) {
            if (frame == 300 && GetParam() != BACK::InCapitals) fs::rename(away, back);
        };
        ASSERT_TRUE(PlayToTheRanking(run, 0, putBack)) << "game A was not ranked";
        EXPECT_TRUE(run.End()) << "game A's data was not all saved";
        EXPECT_EQ(ListedReplays(run, nowB), ofB) << "game B's replays were written over";
        const REPLAYS ofA = ListedReplays(run, score);
        ASSERT_FALSE(ofA.empty()) << "game A's replay was lost";
        for (const auto& [key, digest] : ofA) EXPECT_FALSE(ofB.contains(key)) << "both games list " << key.second;
    }
}

INSTANTIATE_TEST_SUITE_P(Saves, SaveComesBack, ::testing::Values(BACK::KeptName, BACK::ScoreBin, BACK::InCapitals),
                         [](const ::testing::TestParamInfo<BACK>& info) {
                             switch (info.param) {
                             case BACK::KeptName: return std::string("put_back_kept");
                             case BACK::ScoreBin: return std::string("put_back_as_score_bin");
                             case BACK::InCapitals: return std::string("kept_in_capitals");
                             }
                             return std::string("unknown");
                         });

// What a stranger left at replay0000.bin.
enum class ODD { Folder, Fifo, LinkToAFifo, LinkToDevZero };

void PrintTo(ODD odd, std::ostream* out) { *out << static_cast<int>(odd); }

struct ReplayNameHoldsNoFile : ::testing::TestWithParam<ODD> {};

// The ranking passes the name over: the run saves everything (its replay under another number)
// and leaves what stands there as it was.
TEST_P(ReplayNameHoldsNoFile, NoReplayIsLost) {
    hvn::test::ScratchSubfolder dir{"replay_name_holds_no_file"};
    const fs::path save = dir.path / "save";
    fs::create_directories(save);
    const fs::path at = save / "replay0000.bin";
    switch (GetParam()) {
    case ODD::Folder: fs::create_directory(at); break;
    case ODD::Fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); break;
    case ODD::LinkToAFifo:
        ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0644), 0);
        fs::create_symlink(dir.path / "fifo", at);
        break;
    case ODD::LinkToDevZero: fs::create_symlink("/dev/zero", at); break;
    }
    const fs::file_type before = fs::symlink_status(at).type();
    runner::GameRunner run(GameIn(dir.path, "a", "Game A", save));
    ASSERT_TRUE(PlayToTheRanking(run, 0)) << "the game was not ranked";
    EXPECT_TRUE(run.End()) << "the game's data was not all saved";
    const REPLAYS listed = ListedReplays(run, save / ZT_SCORE_FILE_NAME);
    ASSERT_FALSE(listed.empty()) << "the ranking's replay was lost";
    for (const auto& [key, digest] : listed) {
        EXPECT_NE(key.second, 0);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(ZT_TRACE::ReplayPath(run.Project(), key.second, key.first))));
    }
    EXPECT_EQ(fs::symlink_status(at).type(), before);
}

INSTANTIATE_TEST_SUITE_P(Entries, ReplayNameHoldsNoFile,
                         ::testing::Values(ODD::Folder, ODD::Fifo, ODD::LinkToAFifo, ODD::LinkToDevZero),
                         [](const ::testing::TestParamInfo<ODD>& info) {
                             switch (info.param) {
                             case ODD::Folder: return std::string("folder");
                             case ODD::Fifo: return std::string("fifo");
                             case ODD::LinkToAFifo: return std::string("link_to_a_fifo");
                             case ODD::LinkToDevZero: return std::string("link_to_dev_zero");
                             }
                             return std::string("unknown");
                         });

// A kept save's name holding Unicode's bidi override (the Trojan Source spoof: a terminal or a
// page that lays out bidirectional text shows "txt.exe" reversed), zero-width and isolate
// characters: the runner program's stderr names it with each of them escaped, none raw.
TEST(SaveFolderNames, ReachStderrWithTheirFormatCharactersEscaped) {
    hvn::test::ScratchSubfolder dir{"format_characters_in_a_name"};
    hvn::test::WriteChangedDemo(dir.path, {});
    fs::create_directories(dir.path / "savedata");
    fs::create_symlink(dir.path / "nothing", dir.path / "savedata" / "score.bin.game-\u202Etxt.exe\u202C\u2066\u200B");
    const std::string command = "cd '" + dir.path.string() + "' && '" + HvnGameRunnerPath() +
                                "' kortemvalise.DAT --frames 30 > /dev/null 2> runner.log";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(dir.path / "runner.log", std::ios::binary);
    const std::string err{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(err.find("score.bin.game-\\u202Etxt.exe\\u202C\\u2066\\u200B is a link"), std::string::npos) << err;
    for (const char* raw : {"\u202E", "\u202C", "\u2066", "\u200B"}) {
        EXPECT_EQ(err.find(raw), std::string::npos) << "a format character reached stderr raw";
    }
}

// The game's savedata exchanged for a link to a folder outside, again and again, while the runner
// plays 80 short games one after another (another user, a sync): each game locks, loads and saves
// through the folder it opened, or refuses with a line and status 1; nothing outside is made,
// changed or removed.
TEST(SavedataSwapped, EightyRunnerGamesTouchNothingOutside) {
    hvn::test::ScratchSubfolder dir{"savedata_swapped"};
    hvn::test::WriteChangedDemo(dir.path, {});
    const fs::path savedata = dir.path / "savedata";
    const fs::path outside = fs::absolute(dir.path / "outside");
    const fs::path link = dir.path / "savedata_link";
    fs::create_directories(savedata);
    fs::create_directories(outside);
    const std::vector<std::string> before = {"score.bin", "score.bin.part-1-1"};
    for (const std::string& name : before) {
        std::ofstream(outside / name) << "the user's";
    }
    fs::create_symlink(outside, link);
    std::int32_t saved = 0;
    {
        const hvn::test::FolderSwap swap(savedata, link);
        const std::string command = "cd '" + dir.path.string() + "' && '" + HvnGameRunnerPath() +
                                    "' kortemvalise.DAT --frames 5 > /dev/null 2> runner.log";
        for (std::int32_t game = 0; game < 80; ++game) {
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 1)) << "game " << game;
            if (WEXITSTATUS(status) == 1) {
                std::ifstream in(dir.path / "runner.log", std::ios::binary);
                const std::string err{std::istreambuf_iterator<char>(in), {}};
                EXPECT_TRUE(err.find("the link savedata on the way") != std::string::npos ||
                            err.find("savedata is a link") != std::string::npos)
                    << "game " << game << " failed without saying it met the link:\n" << err;
            }
            saved += WEXITSTATUS(status) == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(hvn::test::SortedNames(outside), before) << "something was made or removed outside";
    for (const std::string& name : before) {
        std::ifstream in(outside / name, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's") << name;
    }
    EXPECT_GT(saved, 0) << "no game saved";
    EXPECT_TRUE(fs::is_regular_file(savedata / ZT_SCORE_FILE_NAME) || saved == 0);
}

} // namespace save_folder_changes_run_test
