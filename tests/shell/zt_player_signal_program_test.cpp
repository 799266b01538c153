// The player program asked to end when it cannot end as usual: the stuck player (stuck_player/)
// with a frame, a save, its stderr's writes or its teardown that do not end, and an end asked
// while the game loads; the end watch's last-resort save and status.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "QD/qd_project.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/hostile_demo.hpp"

namespace zt_player_signal_program_test {

namespace fs = std::filesystem;
using namespace player_program;

// The player whose frame 60 never ends (stuck_player/), beside this program.
fs::path StuckPlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "stuck_player"; }

// The stuck player on the demo whose title's script writes the custom number 99 and a setting,
// with a score.bin there before, sent SIGTERM once `line` is on its log: its exit status (-1 when
// it did not end within 20 s of the signal, or ended by a signal: the test then fails, saying so)
// and its log.
struct SignalledRun {
    int status = -1;
    std::string log;
    std::chrono::milliseconds signalToEnd{0}; // from SIGTERM until the player was reaped
};

SignalledRun SignalTheStuckPlayer(const fs::path& folder, const std::vector<std::string>& env, const char* line) {
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { RunOnTheTitle(p, {SetVar0(99), WriteConfig(10)}); });
    WriteScoreFile(folder / "savedata" / "score.bin", 0);
    SignalledRun run;
    const pid_t pid = StartProgram(StuckPlayerPath(), folder, {"-LogNormal"}, env);
    if (pid <= 0) {
        ADD_FAILURE() << "the stuck player did not start";
        return run;
    }
    const fs::path log = folder / "player.log";
    const bool there = WaitForLine(log, line, 60);
    const auto signalled = std::chrono::steady_clock::now();
    if (there) kill(pid, SIGTERM);
    int status = 0;
    const bool ended = there && WaitOrKill(pid, 20, status);
    run.signalToEnd = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
    if (!there) WaitOrKill(pid, 0, status);
    run.log = ReadFile(log);
    if (!there) {
        ADD_FAILURE() << "\"" << line << "\" not logged within " << Scaled(60) << " s\n" << run.log;
    } else if (!ended) {
        ADD_FAILURE() << "still running " << Scaled(20) << " s after the signal\n" << run.log;
    } else if (!WIFEXITED(status)) {
        ADD_FAILURE() << "ended by signal " << WTERMSIG(status);
    } else {
        run.status = WEXITSTATUS(status);
    }
    return run;
}

// A frame that never ends when SIGTERM comes: a step that does not return, or a save of score.bin
// held in its write (the last resort does not wait for it), also with stderr a file whose writes
// take a tenth of a second each (the watch's lines, queued for stderr's writer, go out before the
// end). A second later the last snapshot is saved from the watch, with the rankings read at the
// start and the custom number the title's script wrote since, the log says so, and the status is 1
// without the shutdown.
TEST_F(PlayerProgram, ASignalThatFindsTheGameStuckSavesTheLastRankingsAndSettings) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* stuckLine;
    };
    const Case cases[] = {
        {"stuck", {}, "stuck_player: this frame does not end"},
        {"save_held", {"STUCK_PLAYER_SAVE_HELD=1"}, "stuck_player: the save does not end"},
        {"stuck_slow_stderr", {"STUCK_PLAYER_STDERR_SLOW=100"}, "stuck_player: stderr slows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(c.name);
        const fs::path score = folder / "savedata" / "score.bin";
        const SignalledRun run = SignalTheStuckPlayer(folder, c.env, c.stuckLine);
        ASSERT_EQ(run.status, 1);
        const std::string& text = run.log;
        std::size_t at = 0;
        for (const char* line : {"[info] WM_ENDSESSION",
                                 "[error] Main: the game did not reach its shutdown after the request to end: its "
                                 "last rankings and settings are saved",
                                 "[error] 🛑 The application did not end within 1 s of the request to end: the "
                                 "process ends with status 1"}) {
            const std::size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << text;
            at = found + 1;
        }
        EXPECT_EQ(text.find("Game ended"), std::string::npos);
        const SavedScore saved = ReadScoreFile(score);
        EXPECT_EQ(saved.bestScore, 777777);
        EXPECT_EQ(saved.custom0, 99);
        EXPECT_NE(ReadFile(folder / "stuck_player_log.html").find("its last rankings and settings are saved"),
                  std::string::npos);
    }
}

// stderr a file whose writes stall when SIGTERM comes (a mount whose server went away; the log's
// writes there never return from then on): the log waits for none of them, so the shutdown saves
// and the player exits 0; a frame that does not end gets the last-resort save and status 1.
TEST_F(PlayerProgram, AStderrWhoseWritesStallHoldsNeitherTheSaveNorTheEnd) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* line;
        int status;
    };
    const Case cases[] = {
        {"plays_on", {"STUCK_PLAYER_STDERR_STALLS=1", "STUCK_PLAYER_PLAYS_ON=1"}, "stuck_player: playing on", 0},
        {"stuck", {"STUCK_PLAYER_STDERR_STALLS=1"}, "stuck_player: this frame does not end", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = Folder(std::string("stderr_stalls_") + c.name);
        const SignalledRun run = SignalTheStuckPlayer(folder, c.env, c.line);
        ASSERT_EQ(run.status, c.status) << run.log;
        EXPECT_NE(run.log.find("stuck_player: stderr stalls"), std::string::npos) << run.log;
        const SavedScore saved = ReadScoreFile(folder / "savedata" / "score.bin");
        EXPECT_EQ(saved.bestScore, 777777);
        EXPECT_EQ(saved.custom0, 99);
    }
}

// stderr a file whose every write takes 0.4 s (a busy disk, a network mount), under the half second
// after which a write is taken for a stall: no line holds the thread that logs it, so SIGTERM ends
// the game through its shutdown, saved, status 0, within 2 s (the end watch would end a later one
// with status 1; the exit waits for the lines still queued a second at most).
TEST_F(PlayerProgram, AStderrWhoseWritesAreSlowHoldsNeitherTheSaveNorTheEnd) {
    const fs::path folder = Folder("stderr_slow");
    const SignalledRun run =
        SignalTheStuckPlayer(folder, {"STUCK_PLAYER_STDERR_SLOW=400", "STUCK_PLAYER_PLAYS_ON=1"}, "stuck_player: stderr slows");
    ASSERT_EQ(run.status, 0) << run.log;
    // An AddressSanitizer player takes about twice as long over the same steps.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int sanitizer = 2;
#else
    constexpr int sanitizer = 1;
#endif
    EXPECT_LT(run.signalToEnd, std::chrono::seconds(Scaled(2) * sanitizer)) << run.log;
    const SavedScore saved = ReadScoreFile(folder / "savedata" / "score.bin");
    EXPECT_EQ(saved.bestScore, 777777);
    EXPECT_EQ(saved.custom0, 99);
    EXPECT_NE(run.log.find("Game ended"), std::string::npos) << "the shutdown's lines, written at the exit\n" << run.log;
}

// A player whose shutdown saves but whose engine teardown after Main never finishes (a subsystem
// that never goes), asked to end then: the watch ends the process 2 s after the signal, status 1,
// and score.bin is the shutdown's save, whole (no part of a save left beside it).
TEST_F(PlayerProgram, AShutdownThatDoesNotFinishEndsAfterTheGraceWithItsSaveKept) {
    const fs::path folder = Folder("teardown_hangs");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { RunOnTheTitle(p, {SetVar0(99), WriteConfig(10)}); });
    const fs::path score = folder / "savedata" / "score.bin";
    WriteScoreFile(score, 0);
    const pid_t pid = StartProgram(StuckPlayerPath(), folder, {"-LogNormal"}, {"STUCK_PLAYER_TEARDOWN_HANGS=1"});
    ASSERT_GT(pid, 0);
    int status = 0;
    // Far beyond the watch's bounds: only a player the watch did not end gets there.
    const bool ended = WaitOrKill(pid, 60, status);
    const std::string text = ReadFile(folder / "player.log");
    ASSERT_TRUE(ended) << "still running 60 s after its start\n" << text;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::size_t at = 0;
    for (const char* line : {"Game ended", "stuck_player: the teardown does not end",
                             "The engine did not finish its shutdown within 2 s of the request to end: the process "
                             "ends with status 1"}) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << text;
        at = found + 1;
    }
    const SavedScore saved = ReadScoreFile(score);
    EXPECT_EQ(saved.bestScore, 777777);
    EXPECT_EQ(saved.custom0, 99);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder / "savedata")) {
        EXPECT_EQ(entry.path().filename().string().find(".part-"), std::string::npos) << entry.path();
    }
}

// A request to end that comes while the game loads: the loading stops between two assets and the
// player ends with status 1 and nothing written: score.bin had not been read, so saving then
// would lose the player's rankings and settings. One there before is left byte for byte.
TEST_F(PlayerProgram, AnEndAskedWhileTheGameLoadsStopsItWithNothingSaved) {
    for (const bool scoreBefore : {false, true}) {
        SCOPED_TRACE(scoreBefore ? "score.bin there before" : "no score.bin before");
        const fs::path folder = Folder(scoreBefore ? "end_while_loading_kept" : "end_while_loading");
        hvn::test::WriteChangedDemo(folder, {});
        const fs::path score = folder / "savedata" / "score.bin";
        if (scoreBefore) WriteScoreFile(score, 0);
        const std::string before = scoreBefore ? ReadFile(score) : "";
        const pid_t pid = StartProgram(StuckPlayerPath(), folder, {"-LogNormal"}, {"STUCK_PLAYER_END_FIRST=1"});
        ASSERT_GT(pid, 0);
        int status = 0;
        const bool ended = WaitOrKill(pid, 60, status);
        const std::string text = ReadFile(folder / "player.log");
        ASSERT_TRUE(ended) << "still running 60 s after the signal\n" << text;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 1);
        std::size_t at = 0;
        for (const char* line : {"stuck_player: asked to end",
                                 "[error] Main: the request to end came while the game loaded: it ends unsaved, "
                                 "with status 1",
                                 "Loader stopped"}) {
            const std::size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << text;
            at = found + 1;
        }
        EXPECT_EQ(text.find("Start\n"), std::string::npos) << "the main loop never ran";
        EXPECT_EQ(text.find("DebugSave"), std::string::npos) << text;
        if (scoreBefore) {
            EXPECT_EQ(ReadFile(score), before);
        } else {
            // The save folder's lock is taken before the game loads: nothing else is there.
            EXPECT_EQ(fs::directory_iterator(folder / "savedata")->path().filename(), "score.bin.lock");
            EXPECT_EQ(std::distance(fs::directory_iterator(folder / "savedata"), fs::directory_iterator()), 1);
        }
    }
}

} // namespace zt_player_signal_program_test
