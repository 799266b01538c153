// A game names its save folder, and a stranger's game may name one out of its own folder: with a
// backslash spelling of "..", through a link, on a drive. The player and the runner both refuse it
// with a line that says why, play the game, save nowhere (status 1, as when the folder cannot be
// locked) and leave every file outside the game's folder as it was, a score.bin there included.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "QD/qd_project.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/scratch_subfolder.hpp"

const char* HvnGameRunnerPath(); // the runner program (tests/tools/runner/CMakeLists.txt)
const char* HvnPlayerPath();     // the player program

namespace game_save_folder_run_test {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Every entry below folder but those under skip, links not followed, as paths relative to it.
std::vector<std::string> Tree(const fs::path& folder, const std::string& skip = {}) {
    std::vector<std::string> names;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        std::string name = it->path().lexically_relative(folder).string();
        if (skip.empty() || !name.starts_with(skip)) names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct OutsideCase {
    const char* name;
    const char* saveFolder; // the project's SAVEFOLDER
    const char* why;        // the refusal's reason, as the line gives it
    bool linkUp = false;    // the game's folder holds "saves", a link to its parent
};

void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }

class SaveFolderOutside : public testing::TestWithParam<OutsideCase> {};

TEST_P(SaveFolderOutside, IsRefusedAndNothingIsWrittenOutside) {
    const OutsideCase& c = GetParam();
    const hvn::test::ScratchSubfolder scratch{c.name};
    // The game's folder q in p, where another game's (or the user's) score.bin lies.
    const fs::path p = scratch / "p";
    const fs::path q = p / "q";
    const fs::path archive = hvn::test::WriteChangedDemo(q, [&](QD_PROJECT& project) { project.SAVEFOLDER = c.saveFolder; });
    std::ofstream(p / "score.bin", std::ios::binary) << "the user's own score.bin";
    if (c.linkUp) {
        fs::create_directory_symlink("..", q / "saves");
    }
    const std::vector<std::string> outside = Tree(scratch.path, "p/q/");
    const std::string line = std::string("[error] The game's save folder \"") + c.saveFolder + "\" is refused (" + c.why;

    const int player = hvn::test::RunProgramIn(HvnPlayerPath(), {"-LogNormal"}, q, "512M", "player.log",
                                               {"HALVERN_HEADLESS_FRAMES=10"});
    const std::string playerLog = ReadFile(q / "player.log");
    EXPECT_EQ(player, 1) << playerLog;
    EXPECT_NE(playerLog.find(line + "): the game plays, and nothing is saved"), std::string::npos) << playerLog;
    EXPECT_NE(playerLog.find(std::string("Notice: The game names a save folder outside its own folder: nothing is "
                                         "saved in this run. The folder it names: \"") + c.saveFolder + "\""),
              std::string::npos)
        << playerLog;
    EXPECT_NE(playerLog.find("not saved, the game's save folder is refused"), std::string::npos) << playerLog;
    // The end's box says it was refused, why, and the folder the game names (no path of the
    // player's to show).
    EXPECT_NE(playerLog.find(std::string("ERROR: The rankings and settings could not be saved: the save folder the "
                                         "game names is refused (") + c.why + ")\\n\"" + c.saveFolder + "\""),
              std::string::npos)
        << playerLog;

    const int runner = hvn::test::RunProgramIn(HvnGameRunnerPath(), {archive.string(), "--frames", "60"}, q, "512M",
                                               "runner.log");
    const std::string runnerLog = ReadFile(q / "runner.log");
    EXPECT_EQ(runner, 1) << runnerLog;
    EXPECT_NE(runnerLog.find(line), std::string::npos) << runnerLog;
    EXPECT_NE(runnerLog.find("game_runner: the game's data could not be saved"), std::string::npos) << runnerLog;

    // Outside q nothing came or went, and the score.bin there is as it was; inside, nothing of the
    // save (no score.bin, no lock, no folder of the name's literal text) was made either.
    EXPECT_EQ(Tree(scratch.path, "p/q/"), outside);
    EXPECT_EQ(ReadFile(p / "score.bin"), "the user's own score.bin");
    for (const std::string& name : Tree(q)) {
        EXPECT_TRUE(name == "kortemvalise.DAT" || name == "player.log" || name == "runner.log" || name == "saves" ||
                    name == "halvern_log.html" || name.starts_with("data"))
            << "made in the game's folder: " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , SaveFolderOutside,
    testing::Values(OutsideCase{"backslash_dots", ".\\..\\.\\.", "\"..\" would take it out of the game's folder"},
                    OutsideCase{"through_a_link", "saves\\data",
                                "the link saves on the way may lead out of the game's folder; to keep the saves "
                                "in a folder of your choice, set HALVERN_SAVE_ROOT to that folder",
                                true},
                    OutsideCase{"on_a_drive", "C:\\saves", "a drive is outside the game's folder"}));

// An 8 MB SAVEFOLDER (an archive of a few MB can hold one): refused before it is decoded, the
// game played, and each line that names it shows its first characters and its length, so the logs
// stay a few lines long. (Measured: the runner refuses it in about 0.1 s at about 60 MB resident,
// where it took 19 s, 1.7 GB and 48 MB of stderr.)
TEST(SaveFolderNamedPastAPath, IsRefusedBeforeItIsDecodedInLinesAPersonReads) {
    const hvn::test::ScratchSubfolder scratch{"save_folder_8mb"};
    const std::string name(std::size_t{8} << 20, 'a');
    const fs::path archive = hvn::test::WriteChangedDemo(scratch.path, [&](QD_PROJECT& project) { project.SAVEFOLDER = name; });
    const std::string line = "[error] The game's save folder \"" + std::string(80, 'a') +
                             "... (8388608 bytes)\" is refused (it is 8388608 bytes long, past the 4096 a path may have)";
    const int runner = hvn::test::RunProgramIn(HvnGameRunnerPath(), {archive.string(), "--frames", "60"}, scratch.path,
                                               "512M", "runner.log");
    const std::string runnerLog = ReadFile(scratch / "runner.log");
    EXPECT_EQ(runner, 1) << runnerLog.substr(0, 4096);
    EXPECT_NE(runnerLog.find(line), std::string::npos) << runnerLog.substr(0, 4096);
    EXPECT_LT(runnerLog.size(), 16384u) << runnerLog.substr(0, 4096);
    const int player = hvn::test::RunProgramIn(HvnPlayerPath(), {}, scratch.path, "512M", "player.log",
                                               {"HALVERN_HEADLESS_FRAMES=10"});
    const std::string playerLog = ReadFile(scratch / "player.log");
    EXPECT_EQ(player, 1) << playerLog.substr(0, 4096);
    EXPECT_NE(playerLog.find(line), std::string::npos) << playerLog.substr(0, 4096);
    EXPECT_LT(playerLog.size(), 65536u) << playerLog.substr(0, 4096);
    for (const std::string& made : Tree(scratch.path)) {
        EXPECT_TRUE(made == "kortemvalise.DAT" || made.ends_with(".log") || made == "halvern_log.html" || made.starts_with("data"))
            << "made in the game's folder: " << made;
    }
}

// The game's folder's own name is one name, byte for byte: a folder named
// `g\..\..\..\Games\othergame` (a stranger's archive unpacked with its backslashes kept) beside a
// folder pack/g gets the saves of a game played in it, and the other game's save folder that name
// spells is left as it was; without pack/g (an honest folder whose name holds backslashes) the
// saves are made there all the same. The player and the runner alike.
TEST(GameFolderName, ABackslashInItIsACharacterNotASeparator) {
    for (const bool beside : {true, false}) {
        SCOPED_TRACE(beside ? "beside pack/g" : "alone");
        const hvn::test::ScratchSubfolder scratch{beside ? "backslash_beside" : "backslash_alone"};
        // The user's other game, and its save; the stranger's folder of the odd name beside pack/g.
        const fs::path demo =
            hvn::test::WriteChangedDemo(scratch.path / "src", [](QD_PROJECT& project) { project.SAVEFOLDER = "savedata"; });
        const fs::path games = scratch.path / "Games" / "othergame";
        fs::create_directories(games / "savedata");
        fs::copy_file(demo, games / demo.filename());
        std::ofstream(games / "savedata" / "score.bin", std::ios::binary) << "the other game's save";
        const fs::path pack = scratch.path / "Downloads" / "pack";
        fs::create_directories(pack);
        if (beside) {
            fs::create_directories(pack / "g");
        }
        const fs::path q = pack / "g\\..\\..\\..\\Games\\othergame";
        fs::create_directories(q);
        fs::copy_file(demo, q / demo.filename());
        const std::vector<std::string> before = Tree(scratch.path / "Games");
        const int player = hvn::test::RunProgramIn(HvnPlayerPath(), {"-LogNormal"}, q, "512M", "player.log",
                                                   {"HALVERN_HEADLESS_FRAMES=10"});
        EXPECT_EQ(player, 0) << ReadFile(q / "player.log");
        EXPECT_TRUE(fs::is_regular_file(q / "savedata" / "score.bin"));
        fs::remove_all(q / "savedata");
        const int runner = hvn::test::RunProgramIn(HvnGameRunnerPath(), {demo.filename().string(), "--frames", "60"},
                                                   q, "512M", "runner.log");
        EXPECT_EQ(runner, 0) << ReadFile(q / "runner.log");
        EXPECT_TRUE(fs::is_regular_file(q / "savedata" / "score.bin"));
        // The harness puts the programs' data home (their caches) at q/data, a path the engine's
        // cache walks as the framework's file system does; the saves are what is asked of here.
        EXPECT_EQ(Tree(scratch.path / "Games", "othergame/data"), before);
        EXPECT_EQ(ReadFile(games / "savedata" / "score.bin"), "the other game's save");
        if (beside) {
            EXPECT_TRUE(fs::is_empty(pack / "g"));
        }
    }
}

// A user who keeps the saves elsewhere names the folder in HALVERN_SAVE_ROOT: a linked save folder
// is refused with a line that says so, and with the variable set the game saves beneath the named
// folder (its SAVEFOLDER still inside it), nothing in the game's folder or the link's target.
TEST(SaveRoot, TheUsersFolderHoldsTheSavesWhereALinkIsRefused) {
    const hvn::test::ScratchSubfolder scratch{"save_root"};
    const fs::path q = scratch.path / "game";
    const fs::path synced = scratch.path / "Sync";
    const fs::path target = scratch.path / "target";
    fs::create_directories(target);
    hvn::test::WriteChangedDemo(q, [](QD_PROJECT& project) { project.SAVEFOLDER = "savedata"; });
    fs::create_directory_symlink(target, q / "savedata");
    const int refused = hvn::test::RunProgramIn(HvnPlayerPath(), {"-LogNormal"}, q, "512M", "player.log",
                                                {"HALVERN_HEADLESS_FRAMES=10"});
    const std::string log = ReadFile(q / "player.log");
    EXPECT_EQ(refused, 1) << log;
    EXPECT_NE(log.find("set HALVERN_SAVE_ROOT to that folder"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_empty(target));
    const int saved = hvn::test::RunProgramIn(HvnPlayerPath(), {"-LogNormal"}, q, "512M", "player.log",
                                              {"HALVERN_HEADLESS_FRAMES=10", "HALVERN_SAVE_ROOT=" + synced.string()});
    EXPECT_EQ(saved, 0) << ReadFile(q / "player.log");
    EXPECT_TRUE(fs::is_regular_file(synced / "savedata" / "score.bin"));
    EXPECT_TRUE(fs::is_regular_file(synced / "savedata" / "score.bin.lock"));
    EXPECT_TRUE(fs::is_empty(target));
}

} // namespace game_save_folder_run_test
