// The runner program is refused where the player is, with the player's text: a memory limit it does
// not take, a save folder another player holds, a game whose fixed holdings pass the limit. Each
// case runs the player (player_lines) and the runner (game_runner) in one folder under one
// environment; neither may write score.bin there. And where a game plays but nothing can be saved,
// both end with status 1 and say why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "shell/save_folder/zt_save_lock.hpp"
#include "tests/support/child_wait.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/program_run.hpp"
#include "tests/support/scratch_subfolder.hpp"

extern char** environ;
const char* HvnGameRunnerPath(); // the runner program (tests/tools/runner/CMakeLists.txt)

namespace start_refusals_run_test {

namespace fs = std::filesystem;

fs::path Beside(const char* program) { return fs::read_symlink("/proc/self/exe").parent_path() / program; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `program` in `folder` with HALVERN_MEMORY_LIMIT=limit, its stdout and stderr in
// folder/<log>; its exit status, -1 when it did not exit.
int RunProgram(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder, const std::string& limit,
        const std::string& log) {
    return hvn::test::RunProgramIn(program, args, folder, limit, log);
}

// The runner's refusal: the text of its last "[error] " line (the start's own, the player's),
// empty when there is none.
std::string RunnerRefusal(const std::string& out) {
    const std::string lead = "[error] ";
    const std::size_t at = out.rfind(lead);
    if (at == std::string::npos) return {};
    const std::size_t start = at + lead.size();
    return out.substr(start, out.find('\n', start) - start);
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Both pools of 10,000: the pools alone pass what 256M leaves beside the player.
void LargePools(QD_PROJECT& project) {
    project.MAXNORMAL = 10000;
    project.MAXCRITICAL = 10000;
}

// The largest screen and play area with both pools of captions: within 512M without the screen
// targets' room, past it with it, which a runner that draws nothing holds as the player does.
void LargestScreenWithCaptions(QD_PROJECT& project) {
    hvn::test::CaptionsFillPoolsWithPictures({})(project);
    project.SCREENW = project.PLAYW = 4096;
    project.SCREENH = project.PLAYH = 2304;
}

struct RefusalCase {
    const char* name;
    std::string limit;              // HALVERN_MEMORY_LIMIT
    bool lockHeld;                  // another holder has the save folder's lock
    hvn::test::ProjectChange change;
    const char* refusalStart;       // how the refusal's text starts
    const char* limitShown = "";    // the limit a fixed holdings' refusal names
    bool damagedArchive = false;    // the archive's bytes replaced by some that do not mount
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class StartRefusals : public testing::TestWithParam<RefusalCase> {};

// The player's log holds the runner's refusal as its error line: the same text for the memory
// limit and the lock. The fixed holdings' line gives what is held, and the player holds more than
// the runner (its screen targets and the toolkit's face): both name the limit that refuses it.
TEST_P(StartRefusals, TheRunnerIsRefusedAsThePlayer) {
    const RefusalCase& c = GetParam();
    const hvn::test::ScratchSubfolder scratch{c.name};
    const fs::path archive = hvn::test::WriteChangedDemo(scratch.path, c.change);
    if (c.damagedArchive) {
        std::ofstream(archive, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    }
    const fs::path saves = scratch.path / "savedata";
    std::unique_ptr<ZT_SAVE_LOCK> other;
    if (c.lockHeld) {
        other = std::make_unique<ZT_SAVE_LOCK>(saves);
        ASSERT_EQ(other->State(), ZT_SAVE_LOCK::STATE::Held);
    }
    const int player = RunProgram(Beside("player_lines"), {}, scratch.path, c.limit, "player.log");
    const std::string playerLog = ReadFile(scratch.path / "player.log");
    EXPECT_EQ(player, 1) << playerLog;
    EXPECT_FALSE(fs::exists(saves / "score.bin")) << "the player wrote score.bin";

    const int runner = RunProgram(HvnGameRunnerPath(), {archive.string(), "--frames", "60"}, scratch.path, c.limit, "runner.log");
    const std::string runnerLog = ReadFile(scratch.path / "runner.log");
    EXPECT_EQ(runner, 1) << runnerLog;
    EXPECT_FALSE(fs::exists(saves / "score.bin")) << "the runner wrote score.bin";
    const std::string refusal = RunnerRefusal(runnerLog);
    ASSERT_TRUE(refusal.starts_with(c.refusalStart)) << runnerLog;
    // Said once: the start's line is the runner's last, with no line of main's own after it.
    EXPECT_EQ(Occurrences(runnerLog, refusal), 1u) << runnerLog;
    EXPECT_TRUE(runnerLog.ends_with(refusal + "\n")) << runnerLog;
    if (refusal.starts_with("The game's fixed holdings")) {
        const std::string limit = std::string("past the memory limit of ") + c.limitShown;
        EXPECT_NE(refusal.find(limit), std::string::npos) << refusal;
        EXPECT_NE(playerLog.find("[error] The game's fixed holdings"), std::string::npos) << playerLog;
        EXPECT_NE(playerLog.find(limit), std::string::npos) << playerLog;
    } else {
        EXPECT_NE(playerLog.find("[error] " + refusal), std::string::npos) << "the runner's: " << refusal << "\n"
                                                                           << playerLog;
    }
}

INSTANTIATE_TEST_SUITE_P(
    , StartRefusals,
    testing::Values(RefusalCase{"memory_limit_not_a_size", "lots", false, {}, "HALVERN_MEMORY_LIMIT"},
                    RefusalCase{"memory_limit_below_the_least", "100M", false, {}, "HALVERN_MEMORY_LIMIT"},
                    RefusalCase{"save_folder_held", "512M", true, {}, "Another player is running with the save folder "},
                    RefusalCase{"archive_does_not_mount", "512M", false, {}, "FileSystem Initialize failed: ", "", true},
                    RefusalCase{"fixed_holdings_past_the_limit", "256M", false, LargePools, "The game's fixed holdings",
                                "256 MiB"},
                    RefusalCase{"largest_screen_with_captions", "512M", false, LargestScreenWithCaptions,
                                "The game's fixed holdings", "512 MiB"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A save folder where the game plays and nothing can be saved, each made its own way: the lock's
// file a folder, score.bin a folder, the save folder a file, and a save folder its user may not
// write. Root writes into any folder whatever its mode, so as root the last runs both programs as
// nobody (setpriv), over a folder nobody owns.
struct UnsavedCase {
    const char* name;
    void (*make)(const fs::path& saves);
    bool asNobody;
    const char* reason; // the start of the error line that says why
};

void PrintTo(const UnsavedCase& c, std::ostream* os) { *os << c.name; }

class UnsavedFolders : public testing::TestWithParam<UnsavedCase> {};

constexpr const char* kNobody[] = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};

// The player's log lines of `kind` ("[error] "), without their time; the runner writes none.
std::vector<std::string> LinesOf(const std::string& log, const std::string& kind) {
    std::vector<std::string> lines;
    for (std::size_t at = log.find(kind); at != std::string::npos; at = log.find(kind, at + 1)) {
        lines.push_back(log.substr(at, log.find('\n', at) - at));
    }
    return lines;
}

// The runner ends with status 1 and says why on stderr, in the player's words: its error lines are
// the player's, the first of them the reason, and its last line the player's end.
TEST_P(UnsavedFolders, TheRunnerSaysWhatThePlayerSays) {
    const UnsavedCase& c = GetParam();
    const hvn::test::ScratchSubfolder scratch{c.name};
    hvn::test::WriteChangedDemo(scratch.path, {});
    const fs::path saves = scratch.path / "savedata";
    c.make(saves);
    std::vector<std::string> wrap;
    if (c.asNobody && ::geteuid() == 0) {
        ASSERT_TRUE(fs::exists(kNobody[0])) << "no setpriv to run as nobody";
        wrap.assign(std::begin(kNobody), std::end(kNobody));
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(scratch.path)) {
            ASSERT_EQ(::lchown(entry.path().c_str(), 65534, 65534), 0) << entry.path();
        }
        ASSERT_EQ(::chown(scratch.path.c_str(), 65534, 65534), 0);
    }
    const auto run = [&](const fs::path& program, std::vector<std::string> args, const std::string& log) {
        if (wrap.empty()) return RunProgram(program, args, scratch.path, "512M", log);
        std::vector<std::string> words(wrap.begin() + 1, wrap.end());
        words.push_back(program.string());
        words.insert(words.end(), args.begin(), args.end());
        return RunProgram(wrap.front(), words, scratch.path, "512M", log);
    };
    const int player = run(Beside("player_lines"), {}, "player.log");
    const std::string playerLog = ReadFile(scratch.path / "player.log");
    EXPECT_EQ(player, 1) << playerLog;
    EXPECT_NE(playerLog.find("[error] Main: the game's data could not be saved"), std::string::npos) << playerLog;
    const std::vector<std::string> playerErrors = LinesOf(playerLog, "[error] ");

    const int runner = run(HvnGameRunnerPath(), {"kortemvalise.DAT", "--frames", "60"}, "runner.log");
    const std::string runnerLog = ReadFile(scratch.path / "runner.log");
    EXPECT_EQ(runner, 1) << runnerLog;
    EXPECT_FALSE(fs::is_regular_file(saves / "score.bin")) << "the runner saved";
    const std::vector<std::string> runnerErrors = LinesOf(runnerLog, "[error] ");
    ASSERT_FALSE(runnerErrors.empty()) << runnerLog;
    EXPECT_TRUE(runnerErrors.front().starts_with(std::string("[error] ") + c.reason)) << runnerLog;
    for (const std::string& line : runnerErrors) {
        EXPECT_NE(std::find(playerErrors.begin(), playerErrors.end(), line), playerErrors.end())
            << "not the player's: " << line << "\n" << playerLog;
    }
    EXPECT_TRUE(runnerLog.ends_with("game_runner: the game's data could not be saved\n")) << runnerLog;
}

INSTANTIATE_TEST_SUITE_P(
    , UnsavedFolders,
    testing::Values(
        UnsavedCase{"lock_a_folder", [](const fs::path& saves) { fs::create_directories(saves / "score.bin.lock"); },
                    false, "The save folder "},
        UnsavedCase{"score_a_folder", [](const fs::path& saves) { fs::create_directories(saves / "score.bin"); },
                    false, "ZT_SCORE::DebugLoad savedata/score.bin: "},
        UnsavedCase{"save_folder_a_file", [](const fs::path& saves) { std::ofstream(saves) << "a file"; }, false,
                    "The save folder "},
        UnsavedCase{"read_only_folder",
                    [](const fs::path& saves) {
                        fs::create_directories(saves);
                        fs::permissions(saves, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec);
                    },
                    true, "The save folder "}),
    [](const testing::TestParamInfo<UnsavedCase>& info) { return std::string(info.param.name); });

} // namespace start_refusals_run_test
