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

// A path or a part past what Linux takes (4,096 and 255 bytes of UTF-8) is refused, also when
// only its decoding makes it so (a code-page 932 character is two bytes, and three in UTF-8); at
// the bounds it is taken. A line names a long one by its first characters and its length.
TEST(GamePath, ANamePastAPathOrAPartIsRefusedWithItsLength) {
    const std::string part255(255, 'p');
    std::string path4096;
    while (path4096.size() + 256 <= 4096) path4096 += part255 + "\\";
    path4096 += std::string(4096 - path4096.size(), 'q');
    std::string wide; // 128 katakana ソ: 256 bytes in the game's code page, 384 in UTF-8
    for (int i = 0; i < 128; ++i) wide += "\x83\x5C";
    std::string wideShort; // 85 of them: 170 bytes, 255 in UTF-8
    for (int i = 0; i < 85; ++i) wideShort += "\x83\x5C";
    struct Case {
        std::string named;
        const char* why; // nullptr: taken
    };
    const Case cases[] = {
        {part255, nullptr},
        {path4096, nullptr},
        {wideShort, nullptr},
        {std::string(256, 'p'), "a part of it is 256 bytes long, past the 255 a file name may have"},
        {"save/" + std::string(300, 'p') + "/x", "a part of it is 300 bytes long, past the 255"},
        {path4096 + "q", "it is 4097 bytes long, past the 4096 a path may have"},
        {std::string(std::size_t{8} << 20, 'a'), "it is 8388608 bytes long, past the 4096 a path may have"},
        {wide, "a part of it is 384 bytes long in UTF-8, past the 255"},
        {"save/" + wideShort + "x", "a part of it is 256 bytes long in UTF-8, past the 255"},
    };
    for (const Case& c : cases) {
        const ZT_GAME_PATH got = ZT_GamePath(c.named);
        SCOPED_TRACE(c.named.size());
        if (c.why == nullptr) {
            EXPECT_FALSE(got.Refused()) << got.refusal;
        } else {
            EXPECT_TRUE(got.path.empty());
            EXPECT_NE(got.refusal.find(c.why), std::string::npos) << got.refusal;
        }
    }
    // In UTF-8 past the path's bound though its code-page bytes are within it: 1,383 katakana.
    std::string widePath;
    for (int i = 0; i < 1400; ++i) widePath += (i % 80 == 79) ? std::string("\\") : std::string("\x83\x5C");
    EXPECT_NE(ZT_GamePath(widePath).refusal.find("bytes long in UTF-8, past the 4096 a path may have"), std::string::npos)
        << ZT_GamePath(widePath).refusal;

    EXPECT_EQ(ZT_GamePathText(std::string(80, 's')), "\"" + std::string(80, 's') + "\"");
    EXPECT_EQ(ZT_GamePathText(std::string(std::size_t{8} << 20, 's')), "\"" + std::string(80, 's') + "... (8388608 bytes)\"");
    // Cut between two characters, never inside one: 40 katakana are 120 bytes of UTF-8, past 80.
    std::string katakana;
    for (int i = 0; i < 100; ++i) katakana += "\x83\x5C";
    std::string shown;
    for (int i = 0; i < 26; ++i) shown += "\xE3\x82\xBD";
    EXPECT_EQ(ZT_GamePathText(katakana), "\"" + shown + "... (200 bytes)\"");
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
