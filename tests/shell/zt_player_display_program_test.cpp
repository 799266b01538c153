// The player program in a window on a real (virtual) X display: end signals there, the display
// lost under it, its window's size under a window manager, and the exit confirmation answered
// through the keyboard.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "QD/qd_project.hpp"
#include "tests/framework/platform/x11_close_request.hpp"
#include "tests/shell/player_program.hpp"
#include "tests/support/command_within.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/x11_server.hpp"
#include "tests/support/x11_window_manager.hpp"

namespace zt_player_display_program_test {

namespace fs = std::filesystem;
using namespace player_program;

// DRAW "Capture": the screen as capture/cap000.png in the game's folder, written by a frame.
QD_LOGIC Capture() { return hvn::test::ScriptCell(6, 10, {}); }

// Saved by the shutdown: a new file renamed over the one WriteScoreFile wrote (inode before), with
// its rankings and settings.
void ExpectSavedAnew(const fs::path& score, ino_t before) {
    struct stat after {};
    ASSERT_EQ(stat(score.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before);
    const SavedScore saved = ReadScoreFile(score);
    EXPECT_EQ(saved.bestScore, 777777);
    EXPECT_EQ(saved.custom0, 4242);
}

// The player in a real (virtual) X display's window.
class PlayerOnADisplay : public PlayerProgram {
protected:
    void SetUp() override {
        PlayerProgram::SetUp();
        const char* display = std::getenv("DISPLAY");
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!display || !*display || !driver || std::string(driver) != "x11") {
            GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        }
    }

    // Runs an X client (xdotool); one that has not ended within its bound is killed, and fails.
    static void Run(const std::string& command) {
        const hvn::test::CommandRun run = hvn::test::RunWithin(command, std::chrono::seconds(Scaled(30)));
        ASSERT_TRUE(run.ended) << command;
        ASSERT_EQ(run.status, 0) << command;
    }

    // The first X window `xdotool search` finds with the words ("--name 'DEMO SHOOTER'"); 0 for none.
    static unsigned long FoundWindow(const std::string& words) {
        const hvn::test::CommandRun run = hvn::test::RunWithin("xdotool search " + words, std::chrono::seconds(Scaled(30)));
        return std::strtoul(run.out.c_str(), nullptr, 10);
    }
};

// SIGTERM, SIGINT and SIGHUP on a real (virtual) display, where nothing else ends the player: at
// the title and in a game started with the decide key, the game ends through its shutdown without
// the confirmation, saves, and exits 0; a second signal during the shutdown changes nothing.
class PlayerSignals : public PlayerOnADisplay {};

TEST_F(PlayerSignals, EndTheGameWithoutAskingAndSave) {
    enum Where { Title, Game, Confirmation };
    struct Case {
        int signal;
        Where where;
        bool twice;
    };
    const Case cases[] = {{SIGTERM, Title, false}, {SIGINT, Title, false},       {SIGHUP, Title, true},
                          {SIGTERM, Game, true},   {SIGINT, Game, false},        {SIGHUP, Game, false},
                          {SIGTERM, Confirmation, false}};
    const char* const places[] = {"title", "game", "confirmation"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(strsignal(c.signal)) + " at the " + places[c.where]);
        const fs::path folder = Folder("signal_" + std::to_string(c.signal) + "_" + places[c.where]);
        hvn::test::WriteChangedDemo(folder, {});
        const fs::path score = folder / "savedata" / "score.bin";
        WriteScoreFile(score, 0);
        const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11"});
        ASSERT_GT(pid, 0);
        const fs::path log = folder / "player.log";
        ASSERT_TRUE(WaitForLine(log, ": Start\n", 30)) << ReadFile(log);
        if (c.where == Game) {
            // --sync waits for the focus to change, for ever when it does not: Run bounds it.
            Run("xdotool search --name 'DEMO SHOOTER' windowfocus --sync");
            // The title takes the key once it has begun; a loaded machine may take a while to
            // get there, and a press may fall between frames: press until the game starts.
            ASSERT_TRUE(WaitForLine(log, "AddTimeline - ST_TITLE", 30)) << ReadFile(log);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (ReadFile(log).find("AddTimeline - ST_STAGE1") == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline) {
                Run("xdotool keydown z && sleep 0.2 && xdotool keyup z");
                WaitForLine(log, "AddTimeline - ST_STAGE1", 2);
            }
            ASSERT_NE(ReadFile(log).find("AddTimeline - ST_STAGE1"), std::string::npos) << "no game started\n" << ReadFile(log);
        } else if (c.where == Confirmation) {
            // The close button opens the confirmation; the signal must not wait for its answer.
            const unsigned long xid = FoundWindow("--name 'DEMO SHOOTER'");
            ASSERT_NE(xid, 0u);
            ASSERT_TRUE(hvn::test::SendCloseRequest(xid));
            ASSERT_TRUE(WaitForLine(log, "CloseButtonClicked` has occurred", 10)) << ReadFile(log);
            usleep(300'000);
        }
        kill(pid, c.signal);
        if (c.twice) {
            WaitForLine(log, ": End\n", 10);
            kill(pid, c.signal);
        }
        // Every wait ends: the player is stopped hard when it does not end by itself.
        int status = 0;
        const bool ended = WaitOrKill(pid, 10, status);
        ASSERT_TRUE(ended) << "still running 10 s after the signal\n" << ReadFile(log);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        const std::string text = ReadFile(log);
        EXPECT_EQ(WEXITSTATUS(status), 0) << text;
        EXPECT_NE(text.find("the process has been asked to end"), std::string::npos);
        EXPECT_NE(text.find("Game ended"), std::string::npos);
        EXPECT_EQ(text.find("Are you sure?"), std::string::npos);
        const SavedScore saved = ReadScoreFile(score);
        EXPECT_EQ(saved.bestScore, 777777); // the rankings there before are saved again
        EXPECT_EQ(saved.custom0, 4242);
    }
}

// A stderr that nothing reads, where nothing else ends the player: a pipe filled before the start
// (a paused pager, a launcher that never reads). No line fits, and none is waited for: the player
// starts and plays (its title writes a capture, the only sign a test can see without its log),
// and SIGTERM then ends it through its shutdown within the end watch's second, saved, status 0.
TEST_F(PlayerSignals, AStderrThatNothingReadsHoldsNeitherThePlayNorTheEnd) {
    const fs::path folder = Folder("stderr_full");
    hvn::test::WriteChangedDemo(folder, [](QD_PROJECT& p) { RunOnTheTitle(p, {Capture()}); });
    const fs::path score = folder / "savedata" / "score.bin";
    WriteScoreFile(score, 0);
    struct stat before {};
    ASSERT_EQ(stat(score.c_str(), &before), 0);
    FullPipe err;
    // LeakSanitizer lists the suppressions it used at the exit of a sanitizer build, on stderr and
    // waiting for it: not the player's writing, which this test is about.
    const char* leakOptions = std::getenv("LSAN_OPTIONS");
    const std::string noList = leakOptions != nullptr && *leakOptions != '\0'
                                   ? std::string("LSAN_OPTIONS=") + leakOptions + ":print_suppressions=0"
                                   : std::string("LSAN_OPTIONS=print_suppressions=0");
    const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11", noList}, {.err = err.writeEnd()});
    err.closeWriteEnd();
    ASSERT_GT(pid, 0);
    const fs::path capture = folder / "capture" / "cap000.png";
    bool played = false;
    for (int i = 0; i < Scaled(30) * 20 && !played; ++i) {
        played = fs::exists(capture);
        if (!played) usleep(50'000);
    }
    kill(pid, SIGTERM);
    int status = 0;
    const bool ended = WaitOrKill(pid, 10, status);
    ASSERT_TRUE(ended) << "still running 10 s after the signal";
    ASSERT_TRUE(played) << "the player never got to its title";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ExpectSavedAnew(score, before.st_ino);
}

// A player ended hard when the test is done with it before its end (an assertion that failed, or a
// test that does not look at how it ends).
struct PlayerGuard {
    pid_t pid;
    ~PlayerGuard() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// The display lost under the player, on an X server of the test's own: another program destroys
// its window (xdotool windowclose), ends its connection (xkill), or the server itself ends (a
// log-out). Xlib's own handlers ended the process at once, unsaved, status 1; the game now ends
// through its shutdown as at SIGHUP: the loss named in the log, the save written, status 0.
class PlayerLosingItsDisplay : public PlayerOnADisplay {};

TEST_F(PlayerLosingItsDisplay, EndsThroughTheShutdownAndSaves) {
    enum class Loss { WindowDestroyed, ClientKilled, ServerEnded };
    struct Case {
        Loss loss;
        const char* name;
        const char* logged;
    };
    const Case cases[] = {
        {Loss::WindowDestroyed, "window_destroyed", "was destroyed by another program (X error Bad"},
        {Loss::ClientKilled, "client_killed", "was lost: the server ended, or ended this program's connection"},
        {Loss::ServerEnded, "server_ended", "was lost: the server ended, or ended this program's connection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hvn::test::X11Server server(Scaled(10));
        ASSERT_TRUE(server.runs()) << "Xvfb did not start";
        const fs::path folder = Folder(std::string("display_") + c.name);
        hvn::test::WriteChangedDemo(folder, {});
        const fs::path score = folder / "savedata" / "score.bin";
        WriteScoreFile(score, 0);
        struct stat before {};
        ASSERT_EQ(stat(score.c_str(), &before), 0);
        const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11", "DISPLAY=" + server.name()});
        ASSERT_GT(pid, 0);
        PlayerGuard guard{pid};
        const fs::path log = folder / "player.log";
        ASSERT_TRUE(WaitForLine(log, ": Start\n", 30)) << ReadFile(log);
        const unsigned long xid = hvn::test::FindX11Window(server.name(), "DEMO SHOOTER");
        ASSERT_NE(xid, 0u) << "no window of the player's on " << server.name();
        switch (c.loss) {
        case Loss::WindowDestroyed: ASSERT_TRUE(hvn::test::DestroyX11Window(server.name(), xid)); break;
        case Loss::ClientKilled: ASSERT_TRUE(hvn::test::KillX11ClientOf(server.name(), xid)); break;
        case Loss::ServerEnded: server.end(); break;
        }
        int status = 0;
        const bool ended = WaitOrKill(pid, 10, status);
        guard.pid = -1;
        const std::string text = ReadFile(log);
        ASSERT_TRUE(ended) << "still running 10 s after the loss\n" << text;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << text;
        EXPECT_EQ(WEXITSTATUS(status), 0) << text;
        EXPECT_NE(text.find(c.logged), std::string::npos) << text;
        EXPECT_NE(text.find("the process has been asked to end"), std::string::npos) << text;
        EXPECT_NE(text.find("Game ended"), std::string::npos) << text;
        EXPECT_EQ(text.find("Are you sure?"), std::string::npos) << text;
        ExpectSavedAnew(score, before.st_ino);
    }
}

// The demo asks for a 640 x 480 client. A window manager (openbox, started here on the display)
// frames the window some time after each style change (the splash is frameless, the game's
// window is not), and the client used to come out a frame too big or too small when the frame
// arrived between two steps of a resize. Every start gives 640 x 480, and so does a trip
// through full screen (Enter) and back.
class PlayerUnderAWindowManager : public PlayerOnADisplay {
protected:
    using Size = std::pair<int, int>;

    void SetUp() override {
        PlayerOnADisplay::SetUp();
        if (IsSkipped()) return;
        ASSERT_FALSE(hvn::test::X11WindowManagerRuns()) << "the display has a window manager already";
        m_manager.emplace(Scaled(10));
        ASSERT_TRUE(m_manager->runs()) << "openbox does not manage the display (Debian package openbox)";
    }

    // Polls the window's size until it is `wanted`, for up to `seconds`; the last size seen.
    static Size AwaitSize(unsigned long xid, Size wanted, int seconds = 3) {
        Size seen{0, 0};
        for (int i = 0; i < Scaled(seconds) * 20; ++i) {
            seen = hvn::test::X11WindowSize(xid).value_or(Size{0, 0});
            if (seen == wanted) break;
            usleep(50'000);
        }
        return seen;
    }

    // Taps Enter until the window has the size: a tap while the player changes the screen mode
    // may be missed. The last size seen.
    static Size ToggleTo(unsigned long xid, Size wanted) {
        Size seen{0, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Scaled(30));
        while (seen != wanted && std::chrono::steady_clock::now() < deadline) {
            Run("xdotool key Return");
            seen = AwaitSize(xid, wanted, 1);
        }
        return seen;
    }

    std::optional<hvn::test::X11WindowManager> m_manager;
};

TEST_F(PlayerUnderAWindowManager, GivesTheClientSizeTheGameAsksForAtEveryStart) {
    const fs::path folder = Folder("under_a_window_manager");
    hvn::test::WriteChangedDemo(folder, {});
    const fs::path log = folder / "player.log";
    const Size asked{640, 480};
    for (int start = 1; start <= 12; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const PlayerGuard player{StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11"})};
        ASSERT_GT(player.pid, 0);
        ASSERT_TRUE(WaitForLine(log, ": Start\n", 30)) << ReadFile(log);
        const unsigned long xid = FoundWindow("--pid " + std::to_string(player.pid));
        ASSERT_NE(xid, 0u);
        EXPECT_EQ(AwaitSize(xid, asked), asked);
        if (start == 1) {
            Run("timeout " + std::to_string(Scaled(10)) + " xdotool windowactivate --sync " + std::to_string(xid));
            EXPECT_EQ(ToggleTo(xid, hvn::test::X11ScreenSize()), hvn::test::X11ScreenSize()) << "in full screen";
            EXPECT_EQ(ToggleTo(xid, asked), asked) << "back from full screen";
        }
    }
}

// The exit confirmation on a real (virtual) display, answered through the keyboard as a user
// would: the close button opens it; NO (Escape) goes back to the game, which plays on and takes
// its keys, nothing saved and the player still running; YES (Enter, or Space on the focused YES
// button) ends the player through its shutdown, saved, status 0. Space already held when the close
// comes skips the box: play goes on without asking.
class PlayerExitConfirmation : public PlayerOnADisplay {
protected:
    static std::size_t Count(const fs::path& log, const std::string& line) {
        const std::string text = ReadFile(log);
        std::size_t n = 0;
        for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size())) ++n;
        return n;
    }
    // Polls until the log holds `line` `n` times; false after `seconds`.
    static bool WaitForCount(const fs::path& log, const std::string& line, std::size_t n, int seconds) {
        for (int i = 0; i < Scaled(seconds) * 20; ++i) {
            if (Count(log, line) >= n) return true;
            usleep(50'000);
        }
        return false;
    }
    // Sends the window a close request and waits for the player's frame loop to see it (the nth).
    static void Close(const fs::path& log, std::size_t nth) {
        const unsigned long xid = FoundWindow("--name 'DEMO SHOOTER'");
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(hvn::test::SendCloseRequest(xid));
        ASSERT_TRUE(WaitForCount(log, "CloseButtonClicked` has occurred", nth, 10)) << ReadFile(log);
    }
    static ino_t Inode(const fs::path& path) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }
    // The player still running: waitpid has nothing to report.
    static bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }
    // Ends the player by YES in the confirmation (`key` answers), and checks it saved and exited 0.
    void AnswerYes(PlayerGuard& player, const fs::path& folder, const std::string& key, std::size_t nth) {
        const fs::path log = folder / "player.log";
        const fs::path score = folder / "savedata" / "score.bin";
        const ino_t before = Inode(score);
        ASSERT_TRUE(WaitForCount(log, "Main: the exit confirmation is open", nth, 10)) << ReadFile(log);
        Run("xdotool key " + key);
        int status = 0;
        const bool ended = WaitOrKill(player.pid, 20, status);
        const std::string text = ReadFile(log);
        ASSERT_TRUE(ended) << "still running 20 s after YES\n" << text;
        player.pid = -1;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << text;
        EXPECT_EQ(WEXITSTATUS(status), 0) << text;
        EXPECT_NE(text.find("Main: the exit confirmation was answered YES: the game ends"), std::string::npos) << text;
        EXPECT_NE(text.find("System::Exit() has been called"), std::string::npos) << text;
        EXPECT_NE(text.find("Game ended"), std::string::npos) << text;
        ExpectSavedAnew(score, before);
    }
    // A player on the demo, its score.bin written by the test.
    static pid_t Start(const fs::path& folder) {
        hvn::test::WriteChangedDemo(folder, {});
        WriteScoreFile(folder / "savedata" / "score.bin", 0);
        return StartPlayer(folder, {"-LogNormal"}, {"SDL_VIDEODRIVER=x11"});
    }
    // Once the player has started, its window focused for the keys.
    static void AwaitStartAndFocus(const fs::path& folder) {
        const fs::path log = folder / "player.log";
        ASSERT_TRUE(WaitForLine(log, ": Start\n", 30)) << ReadFile(log);
        // --sync waits for the focus to change, for ever when it does not: Run bounds it.
        Run("xdotool search --name 'DEMO SHOOTER' windowfocus --sync");
    }
};

TEST_F(PlayerExitConfirmation, NoPlaysOnAndYesEndsAndSaves) {
    const fs::path folder = Folder("confirm_no_then_yes");
    PlayerGuard player{Start(folder)};
    ASSERT_GT(player.pid, 0);
    ASSERT_NO_FATAL_FAILURE(AwaitStartAndFocus(folder));
    const fs::path log = folder / "player.log";
    const fs::path score = folder / "savedata" / "score.bin";
    const ino_t before = Inode(score);
    Close(log, 1);
    ASSERT_TRUE(WaitForLine(log, "Main: the exit confirmation is open", 10)) << ReadFile(log);
    Run("xdotool key Escape");
    ASSERT_TRUE(WaitForLine(log, "Main: the exit confirmation was answered NO: play goes on", 10)) << ReadFile(log);
    // The game goes on: it takes the decide key (the title starts a game), nothing is saved, and
    // nothing said that the player was asked to end.
    ASSERT_TRUE(WaitForLine(log, "AddTimeline - ST_TITLE", 30)) << ReadFile(log);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Scaled(30));
    while (ReadFile(log).find("AddTimeline - ST_STAGE1") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        Run("xdotool keydown z && sleep 0.2 && xdotool keyup z");
        WaitForLine(log, "AddTimeline - ST_STAGE1", 2);
    }
    std::string text = ReadFile(log);
    ASSERT_NE(text.find("AddTimeline - ST_STAGE1"), std::string::npos) << "no game started after NO\n" << text;
    EXPECT_TRUE(Running(player.pid)) << text;
    EXPECT_EQ(Inode(score), before) << "saved at NO";
    EXPECT_EQ(text.find("System::Exit() has been called"), std::string::npos) << text;
    EXPECT_EQ(text.find("Game ended"), std::string::npos) << text;
    EXPECT_EQ(text.find(": End\n"), std::string::npos) << text;
    // A second close asks again; YES ends.
    Close(log, 2);
    AnswerYes(player, folder, "Return", 2);
}

TEST_F(PlayerExitConfirmation, SpacePressedInTheBoxAnswersYes) {
    const fs::path folder = Folder("confirm_space_in_box");
    PlayerGuard player{Start(folder)};
    ASSERT_GT(player.pid, 0);
    ASSERT_NO_FATAL_FAILURE(AwaitStartAndFocus(folder));
    Close(folder / "player.log", 1);
    AnswerYes(player, folder, "space", 1);
}

TEST_F(PlayerExitConfirmation, SpaceHeldAtTheCloseSkipsTheBox) {
    const fs::path folder = Folder("confirm_space_held");
    PlayerGuard player{Start(folder)};
    ASSERT_GT(player.pid, 0);
    ASSERT_NO_FATAL_FAILURE(AwaitStartAndFocus(folder));
    const fs::path log = folder / "player.log";
    const fs::path score = folder / "savedata" / "score.bin";
    const ino_t before = Inode(score);
    Run("xdotool keydown space");
    usleep(300'000); // a few frames: the player reads the key's state from its frames
    Close(log, 1);
    usleep(1'000'000);
    Run("xdotool keyup space");
    usleep(300'000);
    const std::string text = ReadFile(log);
    EXPECT_EQ(text.find("Main: the exit confirmation is open"), std::string::npos) << text;
    EXPECT_EQ(text.find("Main: the exit confirmation was answered"), std::string::npos) << text;
    EXPECT_TRUE(Running(player.pid)) << text;
    EXPECT_EQ(Inode(score), before) << "saved at a skipped close";
    // Without Space the next close asks.
    Close(log, 2);
    AnswerYes(player, folder, "Return", 1);
}

} // namespace zt_player_display_program_test
