// A path a game's data names, read one way: backslashes separate, and a path out of the game's
// folder by any spelling is refused, so that the score store neither reads nor writes anywhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "QD/qd_project.hpp"
#include "shell/zt_game_path.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/zt_save_file.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_trace.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace zt_game_path_test {

namespace fs = std::filesystem;

TEST(GamePath, BackslashesSeparateAndNothingLeavesTheFolder) {
    struct Case {
        std::string_view named;
        const char* path; // nullptr: refused
        const char* why = "";
    };
    const Case cases[] = {
        {"savedata", "savedata"},
        {"save/data", "save/data"},
        {"save\\data", "save/data"},
        {"save\\\\data\\", "save/data"},
        {"./save", "save"},
        {".\\save\\.\\data", "save/data"},
        {"a/..b", "a/..b"},
        {"...", "..."},
        {"", "."},
        {".", "."},
        {".\\.", "."},
        {"save:1", "save:1"},
        // Code page 932: 0x5C as a character's second byte separates nothing (ソ is 83 5C).
        {"\x83\x5C" "data", "\xE3\x82\xBD" "data"},
        {".\\..\\.\\.", nullptr, "\"..\" would take it out of the game's folder"},
        {"..", nullptr, "\"..\""},
        {"..\\", nullptr, "\"..\""},
        {"../outside", nullptr, "\"..\""},
        {"..\\outside", nullptr, "\"..\""},
        {"a/../..", nullptr, "\"..\""},
        {"a\\..\\b", nullptr, "\"..\""},
        {"a/b\\..", nullptr, "\"..\""},
        {"/tmp/x", nullptr, "an absolute path"},
        {"\\tmp\\x", nullptr, "an absolute path"},
        {"\\\\server\\share", nullptr, "an absolute path"},
        {"C:", nullptr, "a drive"},
        {"c:\\saves", nullptr, "a drive"},
        {"C:saves", nullptr, "a drive"},
        {"z:/saves", nullptr, "a drive"},
        {std::string_view("sa\0ve", 5), nullptr, "code page"},
        {"save\x83", nullptr, "code page"},
    };
    for (const Case& c : cases) {
        const std::string named(c.named);
        const ZT_GAME_PATH got = ZT_GamePath(named);
        if (c.path != nullptr) {
            EXPECT_FALSE(got.Refused()) << named << ": " << got.refusal;
            EXPECT_EQ(got.path, fs::path(c.path)) << named;
        } else {
            EXPECT_TRUE(got.Refused()) << named << " taken as " << got.path;
            EXPECT_TRUE(got.path.empty()) << named;
            EXPECT_NE(got.refusal.find(c.why), std::string::npos) << named << ": " << got.refusal;
        }
    }
}

// A link on the way may lead anywhere: refused wherever it stands, the last part included; a real
// folder, or a part not made yet, is taken.
TEST(GamePath, ALinkOnTheWayIsRefused) {
    const hvn::test::ScratchSubfolder base{"game_path_links"};
    fs::create_directories(base / "real/inner");
    fs::create_directory_symlink("..", base / "up");
    fs::create_directory_symlink("real", base / "real/inner/again");
    struct Case {
        const char* named;
        const char* link; // nullptr: taken
    };
    const Case cases[] = {{"real\\inner\\new\\folder", nullptr}, {"up", "up"},           {"up\\saves", "up"},
                          {"real/inner/again", "real/inner/again"}, {"real\\inner\\again\\x", "real/inner/again"}};
    for (const Case& c : cases) {
        const ZT_GAME_PATH got = ZT_GamePath(c.named, base.path);
        if (c.link == nullptr) {
            EXPECT_FALSE(got.Refused()) << c.named << ": " << got.refusal;
        } else {
            EXPECT_NE(got.refusal.find("the link " + std::string(c.link) + " on the way"), std::string::npos)
                << c.named << ": " << got.refusal;
        }
    }
}

// The running program's own folder is taken as it is; the game's goes through ZT_GamePath.
TEST(GamePath, TheSaveFolderIsTheGamesReadOneWay) {
    QD_PROJECT project;
    project.SAVEFOLDER = "save\\data";
    EXPECT_EQ(ZT_SaveFolder(project), fs::path("save/data"));
    EXPECT_EQ(ZT_TRACE::ReplayPath(project, 7, 2), fs::path("save/data/replay0207.bin"));
    project.SAVEFOLDER = "..\\saves";
    EXPECT_TRUE(ZT_SaveFolderOf(project).Refused());
    EXPECT_TRUE(ZT_SaveFolder(project).empty());
    EXPECT_TRUE(ZT_TRACE::ReplayPath(project, 7, 2).empty());
    project.trustedSaveFolder = "/var/tmp/runner saves";
    EXPECT_EQ(ZT_SaveFolder(project), fs::path("/var/tmp/runner saves"));
}

// A store whose game names a folder out of its own reads nothing there and writes nothing
// anywhere: the parent's score.bin (another game's, or the user's) stays where and as it was.
TEST(GamePath, AStoreWithARefusedFolderNeitherReadsNorWrites) {
    const hvn::test::ScratchSubfolder outer{"game_path_store"};
    const fs::path game = outer / "q";
    fs::create_directories(game);
    const fs::path before = fs::current_path();
    ASSERT_EQ(::chdir(game.c_str()), 0);
    {
        std::ofstream(outer / "score.bin") << "the user's own file";
        std::ofstream(game / "score.bin") << "the game folder's file";
        QD_PROJECT project;
        project.TITLE = "Test Game";
        project.SAVEFOLDER = ".\\..\\.\\.";
        ZT_PLAYER_SETTINGS settings;
        ZT_GLOBAL_FLAGS flags{};
        ZT_SCORE score(project, settings, flags);
        score.DebugLoad();
        EXPECT_TRUE(score.Folder().Refused());
        EXPECT_FALSE(score.DebugSave());
        settings.VolSe = 5; // a change, so that there is something to save
        EXPECT_FALSE(score.SaveChanges());
    }
    ASSERT_EQ(::chdir(before.c_str()), 0);
    const auto entries = [](const fs::path& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_EQ(entries(outer.path), (std::vector<std::string>{"q", "score.bin"}));
    EXPECT_EQ(entries(game), (std::vector<std::string>{"score.bin"}));
    std::ifstream in(outer / "score.bin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's own file");
}

} // namespace zt_game_path_test
