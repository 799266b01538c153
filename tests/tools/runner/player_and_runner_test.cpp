// The player and the runner play one archive alike: the same settings words for the game's scripts
// (the player's start-up values, the project's defaults over them) and the same state after every
// frame, from a folder whose name is not ASCII. The player is the player program player_lines,
// which prints the runner's lines; the runner plays in this process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/hostile_arith_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tests/tools/runner/player_lines/player_lines.hpp"
#include "tests/tools/runner/settings_words.hpp"
#include "tools/runner/game_runner.hpp"

extern char** environ;

namespace player_and_runner_test {

namespace fs = std::filesystem;

// The player program beside this test program.
fs::path PlayerLinesPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "player_lines"; }

// VAR "Config": item `item` (button or custom 0) into local variable 0.
QD_LOGIC ReadConfig(std::int32_t item) { return hvn::test::ScriptCell(10, 10, {{0, item}, {1, 0}, {2, 0}, {3, 0}}); }
// VAR "Math": local variable 0 += 1000, so that every value read makes a life above 0.
QD_LOGIC Add1000() { return hvn::test::ScriptCell(10, 2, {{0, 0}, {1, 0}, {3, 0}, {5, 0}, {6, 1}, {7, 1000}}); }
constexpr std::int32_t kLocalLife = 6;

// The demo with characters on the title that each read a setting of the player's options every
// frame and take it as their life, which the state hash holds: language, music and effect volume,
// window ratio, full screen, v-sync, analog sensitivity, custom word 0, brightness.
void SettingsReaders(QD_PROJECT& project) {
    std::int32_t x = 40;
    for (const std::int32_t item : {2, 3, 4, 5, 6, 7, 9, 10, 18}) {
        hvn::test::Actor(project, {ReadConfig(item), Add1000(), hvn::test::WriteLocal(kLocalLife)}, false, x, 200);
        x += 32;
    }
}

// Runs player_lines in `folder`, its log in folder/player.log; its lines, empty when it failed.
std::vector<std::string> PlayerLines(const fs::path& folder) {
    const std::string program = PlayerLinesPath().string();
    std::vector<std::string> env{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "HALVERN_MEMORY_LIMIT=512M",
                                 "XDG_DATA_HOME=" + (folder / "data").string()};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (std::none_of(env.begin(), env.end(), [&](const std::string& own) {
                return entry.starts_with(own.substr(0, own.find('=') + 1));
            })) {
            env.push_back(entry);
        }
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string log = (folder / "player.log").string();
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start " << program;
        return {};
    }
    // A second of frames and the start around it; a sanitizer pass runs it several times slower.
    const char* scale = std::getenv("HVN_TEST_WAIT_SCALE");
    const int limit = 60 * std::clamp(scale != nullptr ? std::atoi(scale) : 1, 1, 10);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < limit * 20 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended) usleep(50'000);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the player did not end within " << limit << " s";
        return {};
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(log);
        ADD_FAILURE() << "the player failed, status " << status << ":\n" << std::string(std::istreambuf_iterator<char>(in), {});
        return {};
    }
    std::vector<std::string> lines;
    std::ifstream in(folder / "frames.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(PlayerAndRunner, PlayOneArchiveAlike) {
    const hvn::test::ScratchSubfolder scratch{"alike"};
    // Non-ASCII in UTF-8, as a home folder may be: neither Shift-JIS can hold é.
    const fs::path folder = scratch.path / "caf\xC3\xA9" / "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
    const fs::path archive = hvn::test::WriteChangedDemo(folder, SettingsReaders);
    const std::vector<std::string> player = PlayerLines(folder);
    ASSERT_EQ(player.size(), static_cast<std::size_t>(runner::test::PlayerFrames + 1));

    std::vector<std::string> ran;
    {
        runner::RunnerOptions options;
        options.archive = archive.string();
        options.saveFolder = (scratch.path / "runner-saves").string();
        runner::GameRunner run(options);
        for (std::int32_t frame = 0; frame < runner::test::PlayerFrames; ++frame) {
            ran.push_back(runner::FormatFrameLine(run.Frame(0)));
        }
        ran.push_back(runner::test::SettingsWords(*run.Game().host));
    }
    // The settings first: a difference there explains one in the hashes.
    EXPECT_EQ(ran.back(), player.back()) << "the settings words (runner, then player)";
    for (std::size_t frame = 0; frame + 1 < player.size(); ++frame) {
        ASSERT_EQ(ran[frame], player[frame]) << "frame " << frame << " (runner, then player)";
    }
}

// The demo's data sets language 0 and volumes 60 (tools/demogame/demo_project.cpp): without a
// score.bin its game starts at those, as the player's does (PlayOneArchiveAlike), not at the
// player's first values (the system's language, volumes 40).
TEST(PlayerAndRunner, AGameWithoutScoreBinStartsAtItsDataDefaults) {
    const hvn::test::ScratchSubfolder scratch{"start_defaults"};
    runner::RunnerOptions options;
    options.archive = hvn::test::WriteChangedDemo(scratch.path / "game", {}).string();
    options.saveFolder = (scratch.path / "saves").string();
    runner::GameRunner run(options);
    run.Frame(0);
    ZT_HOST& host = *run.Game().host;
    const auto word = [&](ZT_SETTING item) {
        const std::int32_t* value = host.SettingWord(item, 0);
        return value != nullptr ? *value : -999;
    };
    EXPECT_EQ(run.Project().LANG, 0);
    EXPECT_EQ(word(ZT_SETTING_LANG), 0);
    EXPECT_EQ(word(ZT_SETTING_VOL_BGM), 60);
    EXPECT_EQ(word(ZT_SETTING_VOL_SE), 60);
}

} // namespace player_and_runner_test
