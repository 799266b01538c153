// The player program's save, score.bin: screen sizes that game data or score.bin ask for, an error
// in a frame, a damaged score.bin or another game's kept aside, a save folder that cannot be made
// or lies outside the game's folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_hash.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/hostile_arith_demo.hpp"
#include "tests/support/hostile_demo.hpp"

namespace zt_player_save_program_test {

namespace fs = std::filesystem;
using namespace player_program;

// Screen sizes that game data or score.bin ask for never stop the player: it plays and saves,
// and with a ratio saved or found in score.bin it starts again. Each script ends by writing
// custom number 0, which shows it ran to its end.
struct ScreenCase {
    const char* name;
    std::function<void(QD_PROJECT&)> change;
    std::int32_t storedScale; // SIZESCALE in a score.bin there before, or -1 for none
    std::int32_t savedScale;  // SIZESCALE saved
    std::int32_t savedCustom;
    int runs;
};

void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

void PlaysAndSaves(const fs::path& folder, const ScreenCase& c) {
    SCOPED_TRACE(c.name);
    hvn::test::WriteChangedDemo(folder, c.change ? c.change : [](QD_PROJECT&) {});
    const fs::path score = folder / "savedata" / "score.bin";
    if (c.storedScale != -1) WriteScoreFile(score, c.storedScale);
    for (int run = 0; run < c.runs; ++run) {
        ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0) << "run " << run << "\n" << ReadFile(folder / "player.log");
        const SavedScore saved = ReadScoreFile(score);
        ASSERT_TRUE(saved.read);
        EXPECT_EQ(saved.sizeScale, c.savedScale);
        EXPECT_EQ(saved.custom0, c.savedCustom);
        if (run == 0 && c.storedScale != -1) {
            EXPECT_NE(ReadFile(folder / "player.log").find("[warning] ZT_SCORE: SIZESCALE"), std::string::npos);
        }
    }
}

// One player run or two a case, so that each case is a test of its own (slow under sanitizers).
class PlayerScreenSizes : public PlayerProgram, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(PlayerScreenSizes, DoNotStopThePlayer) { PlaysAndSaves(Folder(GetParam().name), GetParam()); }

std::function<void(QD_PROJECT&)> Display(std::int32_t w, std::int32_t h) {
    return [w, h](QD_PROJECT& p) { RunOnTheTitle(p, {hvn::test::ScriptCell(3, 21, {{0, 1}, {1, hvn::test::Pack(w, h)}}), SetVar0(99), WriteConfig(10)}); };
}

INSTANTIATE_TEST_SUITE_P(
    FromGameDataAndScoreBin, PlayerScreenSizes,
    ::testing::Values(
        ScreenCase{"display0x0", Display(0, 0), -1, 0, 99, 1}, ScreenCase{"displayMinus1", Display(-1, -1), -1, 0, 99, 1},
        ScreenCase{"displayWidthOnly", Display(0, 480), -1, 0, 99, 1},
        ScreenCase{"displayHeightOnly", Display(640, 0), -1, 0, 99, 1},
        ScreenCase{"configScale",
                   [](QD_PROJECT& p) {
                       RunOnTheTitle(p, {SetVar0(0x7FFFFFFF), WriteConfig(5), SetVar0(99), WriteConfig(10)});
                   },
                   -1, 8, 99, 2},
        ScreenCase{"scoreScale", nullptr, 0x7FFFFFFF, 0, 4242, 2},
        ScreenCase{"scoreScaleNegative", nullptr, -3, 0, 4242, 1}),
    [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

// An error that ends the game in a frame: the shutdown still runs and saves, the error is logged
// (HTML log too) and shown, and the status says it failed.
TEST_F(PlayerProgram, AnErrorInAFrameStillSavesAndExitsNonZero) {
    const fs::path folder = Folder("error");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) {
        p.stages.Clear();
        p.STAGETITLE = {0, nullptr};
    });
    WriteScoreFile(folder / "savedata" / "score.bin", 0);
    EXPECT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 1);
    const std::string log = ReadFile(folder / "player.log");
    std::size_t at = 0;
    for (const char* line : {"[error] Main: an error ended the game; shutting down", "End", "Game ended",
                             "Loader stopped", "[error] 🛑 Error:", "Application Error: Error:"}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << log;
        at = found + 1;
    }
    const SavedScore saved = ReadScoreFile(folder / "savedata" / "score.bin");
    EXPECT_EQ(saved.bestScore, 777777); // read at the start and saved by the shutdown
    EXPECT_EQ(saved.custom0, 4242);
    EXPECT_TRUE(fs::exists(folder / "halvern_log.html"));
}

// A score.bin that reads but holds nothing usable is kept beside the new one, byte for byte.
class PlayerDamagedScore : public PlayerProgram, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlayerDamagedScore, IsKeptBeforeItIsReplaced) {
    const fs::path folder = Folder(std::string("damaged_") + GetParam());
    hvn::test::WriteChangedDemo(folder, {});
    const std::string bytes = DamagedScoreBytes(GetParam(), Folder("made") / "score.bin");
    fs::create_directories(folder / "savedata");
    std::ofstream(folder / "savedata" / "score.bin", std::ios::binary) << bytes;
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0);
    EXPECT_EQ(ReadFile(folder / "savedata" / "score.bin.bad"), bytes);
    EXPECT_TRUE(ReadScoreFile(folder / "savedata" / "score.bin").read);
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("is damaged: kept as savedata/score.bin.bad"), std::string::npos);
    EXPECT_NE(log.find("Notice: score.bin was damaged: it is kept as score.bin.bad"), std::string::npos);
}

// A second damaged file is kept under the next free name, and the notice names that one.
TEST_F(PlayerProgram, SecondDamagedScoreKeepsTheFirstCopy) {
    const fs::path folder = Folder("damaged_twice");
    hvn::test::WriteChangedDemo(folder, {});
    fs::create_directories(folder / "savedata");
    std::ofstream(folder / "savedata" / "score.bin.bad", std::ios::binary) << "kept before";
    std::ofstream(folder / "savedata" / "score.bin", std::ios::binary) << "damaged again";
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0);
    EXPECT_EQ(ReadFile(folder / "savedata" / "score.bin.bad"), "kept before");
    EXPECT_EQ(ReadFile(folder / "savedata" / "score.bin.bad.1"), "damaged again");
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("Notice: score.bin was damaged: it is kept as score.bin.bad.1"), std::string::npos);
}

// Every game's save is score.bin, in a folder the game's data names: one of another game (its
// HASH another title's) is kept aside whole under its game's name, and named in the log and a
// notice, before this game's save replaces it. This game's own save, which the other game kept
// aside so when it started there, is taken back and played on, and a notice says so.
TEST_F(PlayerProgram, AnotherGamesScoreIsKeptBeforeItIsReplaced) {
    const fs::path folder = Folder("other_game_score");
    hvn::test::WriteChangedDemo(folder, {});
    QD_NODE root;
    root.WriteInt("VERSION", 3);
    root.WriteInt("HASH", static_cast<std::int32_t>(QD_NameHash("Another Game")));
    root.CreateIndexedChild("BUF", 0)->WriteInt("SCORE", 123456);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(root.GetSize()));
    root.Serialize(image.data());
    const fs::path score = folder / "savedata" / "score.bin";
    fs::create_directories(score.parent_path());
    ASSERT_TRUE(WriteCompressedFile(score, image.data(), image.size()));
    const std::string bytes = ReadFile(score);
    char kept[32];
    std::snprintf(kept, sizeof kept, "score.bin.game-%08x", QD_NameHash("Another Game"));
    char ours[32];
    std::snprintf(ours, sizeof ours, "score.bin.game-%08x", QD_NameHash("DEMO SHOOTER")); // the demo's TITLE
    WriteScoreFile(folder / "savedata" / ours, 0);
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0);
    EXPECT_TRUE(ReadFile(folder / "savedata" / kept) == bytes) << "not kept whole";
    EXPECT_FALSE(fs::exists(folder / "savedata" / ours)) << "not taken back";
    const SavedScore saved = ReadScoreFile(score);
    EXPECT_EQ(saved.bestScore, 777777);
    EXPECT_EQ(saved.custom0, 4242);
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find(std::string("belongs to another game: kept as savedata/") + kept), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Notice: score.bin was another game's: it is kept as ") + kept), std::string::npos);
    EXPECT_NE(log.find(std::string("this game's save kept as savedata/") + ours + " is taken back as savedata/score.bin"),
              std::string::npos);
    EXPECT_NE(log.find(std::string("Notice: This game's save, kept aside by another game, is in use again: ") + ours),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EmptyCutFlippedOrRandom, PlayerDamagedScore,
                         ::testing::Values("empty", "cut", "flipped", "random"));

// A save folder that cannot be made, so neither locked: the game plays, and says at its start (a
// notice) and at its end (the system box, printed here without a display) that nothing is saved;
// the status is non-zero.
TEST_F(PlayerProgram, ASaveThatFailsIsShownAndExitsNonZero) {
    const fs::path folder = Folder("unwritable");
    hvn::test::WriteChangedDemo(folder, {});
    std::ofstream(folder / "savedata") << "a file where the folder should be";
    EXPECT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 1);
    const std::string log = ReadFile(folder / "player.log");
    const std::string saves = (folder / "savedata").string();
    EXPECT_NE(log.find("[error] The save folder " + saves + " cannot be locked (savedata is not a folder)"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Notice: The save folder cannot be locked: nothing is saved in this run. The folder: " + saves),
              std::string::npos);
    EXPECT_NE(log.find("[error] ZT_SCORE::DebugSave savedata/score.bin: not saved, the save folder could not be locked"),
              std::string::npos);
    EXPECT_NE(log.find("ERROR: The rankings and settings could not be saved"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(folder / "halvern_log.html"));
}

// Refused, and saved nowhere else either (the game's folder once took it): status 1, as when the
// folder cannot be locked. Every spelling, and the runner: game_save_folder_run_test.cpp.
TEST_F(PlayerProgram, SaveFolderOutsideTheGameFolderIsRefused) {
    const fs::path folder = Folder("escape") / "game";
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { p.SAVEFOLDER = "../outside"; });
    ASSERT_EQ(RunPlayerBriefly(folder, {}), 1);
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside"));
    EXPECT_FALSE(fs::exists(folder / "score.bin"));
}

} // namespace zt_player_save_program_test
