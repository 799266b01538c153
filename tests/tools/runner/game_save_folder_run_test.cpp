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

} // namespace game_save_folder_run_test
