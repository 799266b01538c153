// The player program on the demo game, headless, from its start to its shutdown: the order of its
// shutdown, games it cannot start (another program's archive, none, a damaged one, Steam without a
// client), a damaged font cache and folders it cannot look at, the dummy video driver and a machine
// without a desktop, and limits of the address space and file size, which once ended it at a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "QD/qd_project.hpp"
#include "framework/core/base/memory_ledger.hpp"
#include "shell/zt_address_space.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tools/demogame/demo_game.hpp"

namespace zt_player_start_program_test {

namespace fs = std::filesystem;
namespace guid = demogame::guid;
using namespace player_program;

// In a home folder whose name is not ASCII (UTF-8, as /home/jos\xC3\xA9), the game's folder below it
// named in kana: the player reads its archive and writes its saves and caches there.
TEST_F(PlayerProgram, PlaysTheDemoHeadlessAndShutsDownInOrder) {
    const fs::path home = Folder("jos\xC3\xA9");
    const fs::path folder = home / "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0";
    hvn::test::WriteChangedDemo(folder, {});
    ASSERT_EQ(RunPlayer(folder, {"-LogNormal", "-fullscreen"},
                        {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / ".local" / "share").string()}),
              0);
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    const std::string log = ReadFile(folder / "player.log");
    // An argument that is no option is named, and play goes on.
    EXPECT_NE(log.find("[warning] Unknown command-line argument ignored: -fullscreen\n"), std::string::npos);
    // The toolkit's optional icon sheets and the splash file are not there: nothing to report.
    EXPECT_EQ(log.find("[fail]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    std::size_t at = 0;
    for (const char* line : {"kortemvalise.DAT", "Start", "End", "Desktop deleted", "Game ended", "Targets deleted",
                             "Archive unmounted", "Loader stopped"}) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order";
        at = found + 1;
    }
}

// A game the player cannot start: an archive of another program (its name in another case, too),
// none at all, or a game that needs Steam where there is no client. One test a case: each starts
// the whole player, which under ThreadSanitizer takes most of a test's time on a loaded machine.
struct UnstartedGame {
    const char* name;
    std::function<void(QD_PROJECT&)> change; // none: no archive at all
    const char* logLine;
    bool gameStarted; // the game ran (and saved) before the failure
};

void PrintTo(const UnstartedGame& c, std::ostream* os) { *os << c.name; }

class PlayerProgramUnstarted : public PlayerProgram, public testing::WithParamInterface<UnstartedGame> {};

TEST_P(PlayerProgramUnstarted, EndsWithAFailure) {
    const UnstartedGame& c = GetParam();
    const fs::path folder = Folder(c.name);
    fs::create_directories(folder);
    if (c.change) {
        hvn::test::WriteChangedDemo(folder, c.change);
    }
    EXPECT_NE(RunPlayer(folder, {"-LogNormal"}), 0);
    EXPECT_EQ(fs::exists(folder / "savedata"), c.gameStarted);
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
    EXPECT_EQ(log.find("Start\n"), std::string::npos); // the main loop never ran
    if (std::string(c.name) != "steam") {
        EXPECT_TRUE(fs::exists(folder / "halvern_log.html")); // an error was logged
    }
}

INSTANTIATE_TEST_SUITE_P(
    , PlayerProgramUnstarted,
    testing::Values(
        UnstartedGame{"other", [](QD_PROJECT& p) { p.EXENAME = "another"; },
                      "[error] The archive belongs to another program: its project names another.DAT, the player "
                      "reads kortemvalise.DAT",
                      false},
        UnstartedGame{"upper", [](QD_PROJECT& p) { p.EXENAME = "KORTEMVALISE"; },
                      "names KORTEMVALISE.DAT, the player reads", false},
        UnstartedGame{"missing", nullptr, "/missing/kortemvalise.DAT: file not found", false},
        // No Steam client here: a game that needs it cannot start.
        UnstartedGame{"steam", [](QD_PROJECT& p) { p.STEAM = true, p.APPID = 480; }, "Steam Api failed", true}),
    [](const testing::TestParamInfo<UnstartedGame>& info) { return std::string(info.param.name); });

// An archive that is not one: the box keeps its short text, the error line names the file and why.
TEST_F(PlayerProgram, DamagedArchiveIsNamedInTheErrorLog) {
    const fs::path folder = Folder("garbage");
    fs::create_directories(folder);
    // The header's check word (1) differs from its entry count (2).
    std::ofstream(folder / demogame::kArchiveName, std::ios::binary) << std::string("\0\0\0\0\1\0\0\0\2\0\0\0\0\0\0\0", 16);
    EXPECT_EQ(RunPlayer(folder, {}), 1);
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("[error] FileSystem Initialize failed: " + (folder / demogame::kArchiveName).string() +
                       ": CRC error"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR: FileSystem Initialize failed\n"), std::string::npos) << log;
    EXPECT_NE(ReadFile(folder / "halvern_log.html").find("CRC error"), std::string::npos);
}

// The font cache as the player meets it: a built-in face cut short (which once failed every start
// with "Loading Font for Print failed") is unpacked again, as is one with a folder in its place
// (which failed every start with status 255), a FIFO in place of an optional face is passed over
// at once, not waited on for ever, and an optional face past the bound of a font file is not read.
TEST_F(PlayerProgram, StartsOverADamagedFontCache) {
    const fs::path folder = Folder("font_cache");
    hvn::test::WriteChangedDemo(folder, {});
    const fs::path fonts = folder / "xdg/Halvern/0.4.3.1/font";
    fs::create_directories(fonts / "mplus/mplus-1p-regular.ttf/inside");
    std::ofstream(fonts / "mplus/mplus-1p-regular.ttf/inside/file", std::ios::binary) << "a file";
    std::ofstream(fonts / "mplus/mplus-1p-medium.ttf", std::ios::binary) << "cut short";
    fs::create_directories(fonts / "fontawesome");
    ASSERT_EQ(mkfifo((fonts / "fontawesome/fontawesome-solid.otf").c_str(), 0600), 0);
    std::ofstream(fonts / "fontawesome/fontawesome-brands.otf", std::ios::binary) << "OTTO";
    fs::resize_file(fonts / "fontawesome/fontawesome-brands.otf", std::uintmax_t{40} << 20);
    const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {"XDG_DATA_HOME=" + (folder / "xdg").string(), kFewFrames});
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitOrKill(pid, 90, status)) << "the player waited on its font cache";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_GT(fs::file_size(fonts / "mplus/mplus-1p-medium.ttf"), 100'000u);
    EXPECT_TRUE(fs::is_regular_file(fonts / "mplus/mplus-1p-regular.ttf"));
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("mplus-1p-medium.ttf\" differs from the built-in one: unpacked again"), std::string::npos) << log;
    EXPECT_NE(log.find("fontawesome-solid.otf\" refused: not a regular file"), std::string::npos) << log;
    EXPECT_NE(log.find("fontawesome-brands.otf\" refused: larger than 32 MiB"), std::string::npos) << log;
}

// Folders the system cannot look at, as a stranger's machine and game folder may hold them: with
// $XDG_DATA_HOME a link loop the player starts and plays without the engine cache (it named the
// loop, and read its fonts from its own copies); with the log page's name a link loop, the error
// of a save that fails (a file in place of the save folder) still ends through the shutdown and
// its page (both aborted the player, status 134).
TEST_F(PlayerProgram, FoldersThatCannotBeLookedAtAreNamedAndPassedBy) {
    const fs::path folder = Folder("link_loops");
    hvn::test::WriteChangedDemo(folder, {});
    std::ofstream(folder / "savedata") << "a file where the folder should be";
    fs::create_symlink("xdg", folder / "xdg");
    fs::create_symlink("halvern_log.html", folder / "halvern_log.html");
    EXPECT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}, {"XDG_DATA_HOME=" + (folder / "xdg").string()}), 1);
    const std::string log = ReadFile(folder / "player.log");
    const std::string loop = "cannot be used: \"" + (folder / "xdg").string() + "\" is a link loop; ";
    EXPECT_NE(log.find(loop + "the built-in fonts are read from the player's own copies, in memory"), std::string::npos)
        << log;
    EXPECT_NE(log.find(": Start\n"), std::string::npos) << "the game did not start";
    EXPECT_NE(log.find("ERROR: The rankings and settings could not be saved"), std::string::npos) << log;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "halvern_log.html")));
    EXPECT_NE(ReadFile(folder / "halvern_log.html").find("is a link loop"), std::string::npos);
}

// With the dummy video driver, which has no GL, the player still plays its headless frames, as
// many as HALVERN_HEADLESS_FRAMES asks: of captures placed at the title's frames 5 and 15, ten
// frames write the first alone.
TEST_F(PlayerProgram, DummyVideoDriverPlaysTheHeadlessFrames) {
    const fs::path folder = Folder("dummy");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { CapturesOn(p, guid::ST_TITLE, {5, 15}); });
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=dummy"}), 0) << ReadFile(folder / "player.log");
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
    EXPECT_NE(ReadFile(folder / "player.log").find("Game ended"), std::string::npos);
    EXPECT_TRUE(fs::exists(folder / "capture" / "cap000.png")) << "no frame of the title drawn";
    EXPECT_FALSE(fs::exists(folder / "capture" / "cap001.png")) << "more frames than asked for";
}

// Headless as a machine without a desktop starts it: no video driver named, no display, no
// runtime folder. SDL's probe of its drivers prints nothing (libwayland's "error: XDG_RUNTIME_DIR
// is invalid or not set" once came with it), and a run that ends well says no error.
TEST_F(PlayerProgram, AHeadlessRunWithoutADesktopPrintsNoError) {
    const fs::path folder = Folder("no_desktop");
    hvn::test::WriteChangedDemo(folder, {});
    ASSERT_EQ(RunPlayerBriefly(folder, {}, {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"}), 0)
        << ReadFile(folder / "player.log");
    std::istringstream log(ReadFile(folder / "player.log"));
    for (std::string line; std::getline(log, line);) {
        EXPECT_FALSE(line.starts_with("error:") || line.find("[error]") != std::string::npos) << line;
    }
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
}

// A player started by prlimit with `limit` (as "--as=N"), its stderr a pipe read to the end (a
// file would be held to a file-size limit too): its wait status and what it wrote.
struct LimitedRun {
    bool ended = false;
    int status = 0;
    std::string err;
};

LimitedRun RunPlayerUnder(const fs::path& folder, const std::string& limit, std::vector<std::string> env) {
    LimitedRun run;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return run;
    env.push_back(kFewFrames);
    const pid_t pid = StartProgram("/usr/bin/prlimit", folder, {limit, PlayerPath().string(), "-LogNormal"}, env,
                                   {.err = ends[1]});
    close(ends[1]);
    const auto deadline = std::chrono::steady_clock::now() + PlayerDeadline();
    char buffer[4096];
    for (;;) {
        pollfd ready{ends[0], POLLIN, 0};
        if (poll(&ready, 1, 100) > 0) {
            const ssize_t got = read(ends[0], buffer, sizeof(buffer));
            if (got <= 0) break;
            run.err.append(buffer, static_cast<std::size_t>(got));
        }
        if (std::chrono::steady_clock::now() > deadline) break;
    }
    close(ends[0]);
    if (pid > 0) run.ended = WaitOrKill(pid, 10, run.status);
    return run;
}

int Processors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Under an address space too small to start (where the graphics driver died of SIGSEGV in its
// shader set-up, or an allocation in the engine's set-up aborted) the start is refused, status 1,
// naming RLIMIT_AS and what the player needs; just above it the player plays on what RLIMIT_AS
// leaves, never a floor past it. Under a file-size limit a write past it fails as on a full disk
// (the save is told as not written, status 1) instead of ending the player at SIGXFSZ.
TEST_F(PlayerProgram, LimitsOfTheAddressSpaceAndFileSizeEndNoStartAtASignal) {
    const fs::path folder = Folder("rlimits");
    hvn::test::WriteChangedDemo(folder, {});
    const std::int64_t needed = ZT_StartAddressSpace(Processors());
    const std::string refused = "the player needs " + hvn::FormatMemorySize(needed) + " to start";
    // 500 MiB, or less where few processors need less than that (484 MiB on two).
    [[maybe_unused]] const std::int64_t below = std::min(std::int64_t{500} << 20, needed - (std::int64_t{16} << 20));
    const struct {
        std::string limit;
        int status;
        std::vector<std::string> said;
    } cases[] = {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // A sanitizer's shadow maps far more than any of these.
        {"--as=" + std::to_string(std::int64_t{300} << 20), 1, {"RLIMIT_AS (ulimit -v) allows 300 MiB", refused}},
        {"--as=" + std::to_string(below), 1, {"RLIMIT_AS (ulimit -v) allows " + hvn::FormatMemorySize(below), refused}},
        {"--as=" + std::to_string(needed - (std::int64_t{1} << 20)), 1, {refused}},
        {"--as=" + std::to_string(needed + (std::int64_t{160} << 20)), 0,
         {"(the address space RLIMIT_AS allows of ", "the player maps without holding)"}},
#endif
        {"--fsize=0", 1, {"File too large", "the game's data could not be saved"}},
        {"--fsize=1048576", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        fs::remove_all(folder / "savedata");
        fs::remove_all(folder / "xdg");
        const LimitedRun run = RunPlayerUnder(folder, c.limit, {"HALVERN_MEMORY_LIMIT", "XDG_DATA_HOME=" + (folder / "xdg").string()});
        ASSERT_TRUE(run.ended) << "still running\n" << run.err;
        ASSERT_TRUE(WIFEXITED(run.status)) << "ended by signal " << WTERMSIG(run.status) << "\n" << run.err;
        EXPECT_EQ(WEXITSTATUS(run.status), c.status) << run.err;
        for (const std::string& text : c.said) EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
        if (c.status == 1 && c.limit.starts_with("--as")) {
            EXPECT_FALSE(fs::exists(folder / "xdg")) << "started before it was refused";
        }
    }
}

} // namespace zt_player_start_program_test
