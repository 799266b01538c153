// The player program as a child process on the demo game, headless (it ends by itself after two
// seconds of frames): its exit status, its save file and the order of its shutdown; and on crafted
// copies of the demo whose data once crashed it or exhausted memory.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QD/qd_project.hpp"
#include "tests/support/hostile_demo.hpp"

extern char** environ;

namespace zt_player_program_test {

namespace fs = std::filesystem;

// The player sits in the build tree's shell folder, two levels above this program's folder.
fs::path PlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "../../shell/halvern"; }

// Runs the player in `folder` with its output (the log) in folder/player.log; its exit status, or
// -1 when it did not exit normally.
int RunPlayer(const fs::path& folder, const std::vector<std::string>& args) {
    const std::string program = PlayerPath().string();
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!entry.starts_with("SDL_VIDEODRIVER=") && !entry.starts_with("SDL_AUDIODRIVER=")) {
            env.push_back(entry);
        }
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string logPath = (folder / "player.log").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PlayerProgram : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fs::exists(PlayerPath())) << PlayerPath(); }
    fs::path Folder(const std::string& name) { return fs::current_path() / name; }
};

TEST_F(PlayerProgram, PlaysTheDemoHeadlessAndShutsDownInOrder) {
    const fs::path folder = Folder("demo");
    hvn::test::WriteChangedDemo(folder, nullptr);
    ASSERT_EQ(RunPlayer(folder, {"-LogNormal"}), 0);
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    const std::string log = ReadFile(folder / "player.log");
    std::size_t at = 0;
    for (const char* line : {"kortemvalise.DAT", "Start", "End", "Desktop deleted", "Game ended", "Targets deleted",
                             "Archive unmounted", "Loader stopped"}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order";
        at = found + 1;
    }
}

TEST_F(PlayerProgram, ArchiveOfAnotherProgramOrNoneEndsWithAFailure) {
    struct Case {
        const char* name;
        std::function<void(QD_PROJECT&)> change; // none: no archive at all
        const char* logLine;
        bool gameStarted; // the game ran (and saved) before the failure
    };
    const Case cases[] = {
        {"other", [](QD_PROJECT& p) { p.EXENAME = "another"; }, "belongs to another program", false},
        {"upper", [](QD_PROJECT& p) { p.EXENAME = "KORTEMVALISE"; }, "belongs to another program", false},
        {"missing", nullptr, "FileSystem Initialize failed", false},
        // No Steam client here: a game that needs it cannot start.
        {"steam", [](QD_PROJECT& p) { p.STEAM = true, p.APPID = 480; }, "Steam Api failed", true},
    };
    for (const Case& c : cases) {
        const fs::path folder = Folder(c.name);
        fs::create_directories(folder);
        if (c.change) {
            hvn::test::WriteChangedDemo(folder, c.change);
        }
        EXPECT_NE(RunPlayer(folder, {"-LogNormal"}), 0) << c.name;
        EXPECT_EQ(fs::exists(folder / "savedata"), c.gameStarted) << c.name;
        const std::string log = ReadFile(folder / "player.log");
        EXPECT_NE(log.find(c.logLine), std::string::npos) << c.name;
        EXPECT_EQ(log.find("Start\n"), std::string::npos) << c.name; // the main loop never ran
    }
}

TEST_F(PlayerProgram, SaveFolderOutsideTheGameFolderIsRefused) {
    const fs::path folder = Folder("escape") / "game";
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { p.SAVEFOLDER = "../outside"; });
    ASSERT_EQ(RunPlayer(folder, {}), 0);
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside"));
    EXPECT_TRUE(fs::exists(folder / "score.bin"));
}

// Each crafted archive plays its frames to the end (exit status 0, not a signal), saves score.bin
// and logs what it made of the data. Lists that ask for gigabytes load what the budget allows.
class PlayerOnHostileData : public PlayerProgram, public testing::WithParamInterface<hvn::test::HostileDemo> {};

TEST_P(PlayerOnHostileData, PlaysToTheEndSavesAndLogsTheBound) {
    const hvn::test::HostileDemo& demo = GetParam();
    const fs::path folder = Folder(demo.name);
    hvn::test::WriteChangedDemo(folder, demo.change, demo.tree);
    const int status = RunPlayer(folder, {"-LogNormal"});
    const std::string log = ReadFile(folder / "player.log");
    ASSERT_EQ(status, 0) << log;
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    if (demo.logLine != nullptr) {
        EXPECT_NE(log.find(demo.logLine), std::string::npos) << demo.logLine;
    }
}

std::string CaseName(const testing::TestParamInfo<hvn::test::HostileDemo>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(RunTime, PlayerOnHostileData, testing::ValuesIn(hvn::test::RunTimeHostileDemos()), CaseName);
INSTANTIATE_TEST_SUITE_P(Load, PlayerOnHostileData, testing::ValuesIn(hvn::test::LoadHostileDemos()), CaseName);

} // namespace zt_player_program_test
