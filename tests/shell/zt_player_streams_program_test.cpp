// The player program's standard streams as a stranger's launcher may leave them: a log pipe whose
// reader has ended, a stdout nothing reads, fds 0 to 2 closed, and a file name of terminal
// controls on its way to stderr.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "tests/shell/player_program.hpp"
#include "tests/support/hostile_demo.hpp"

namespace zt_player_streams_program_test {

namespace fs = std::filesystem;
using namespace player_program;

// A stranger's save folder holding a kept save whose name carries a terminal's sequences (OSC 0 sets
// its title, ended by BEL; CSI 2J clears it; CSI 31m turns the rest red; a C1 CSI as UTF-8): the
// log names the file with each control shown escaped, and stderr's bytes hold no control
// character but the line ends.
TEST_F(PlayerProgram, AStrangersFileNameReachesStderrWithItsControlsEscaped) {
    const fs::path folder = Folder("control_name");
    hvn::test::WriteChangedDemo(folder, {});
    fs::create_directories(folder / "savedata");
    const std::string name = "score.bin.game-\x1B]0;PWNED\x07\x1B[2J\x1B[31m\xC2\x9B" "1m\r";
    std::ofstream(folder / "savedata" / name, std::ios::binary) << "not a save";
    ASSERT_EQ(RunPlayerBriefly(folder, {"-LogNormal"}), 0) << ReadFile(folder / "player.log");
    const std::string log = ReadFile(folder / "player.log");
    EXPECT_NE(log.find("score.bin.game-\\x1B]0;PWNED\\x07\\x1B[2J\\x1B[31m\\u009B1m\\r"), std::string::npos)
        << "the name, escaped, not in the log\n" << log;
    for (std::size_t i = 0; i < log.size(); ++i) {
        const auto byte = static_cast<unsigned char>(log[i]);
        const bool c1 = byte == 0xC2 && i + 1 < log.size() && static_cast<unsigned char>(log[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(log[i + 1]) <= 0x9F;
        ASSERT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F || c1)
            << "control byte " << static_cast<int>(byte) << " at " << i << ": " << log.substr(i > 80 ? i - 80 : 0, 160);
    }
}

// A log piped into a program that has ended (as Ctrl+C ends both ends of a pipe): the player's
// writes fail, and it still plays, saves and exits 0 instead of dying at SIGPIPE.
TEST_F(PlayerProgram, ALogPipeWithoutAReaderDoesNotEndThePlayer) {
    const fs::path folder = Folder("pipe");
    hvn::test::WriteChangedDemo(folder, {});
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {kFewFrames}, {.err = ends[1]});
    close(ends[1]);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_TRUE(WaitOrKill(pid, 60, status)) << "the player did not end within a minute";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(folder / "savedata" / "score.bin"));
}

// stdout a pipe that nothing reads, and a damaged score.bin whose LZ4 error was once printed
// there: the line waited in stdio's buffer, and the exit, which writes it, then waited on the
// pipe for good after the engine had ended. The error is logged; the player ends as usual.
TEST_F(PlayerProgram, AStdoutThatNothingReadsDoesNotHoldTheEnd) {
    const fs::path folder = Folder("stdout_full");
    hvn::test::WriteChangedDemo(folder, {});
    fs::create_directories(folder / "savedata");
    std::ofstream(folder / "savedata" / "score.bin", std::ios::binary)
        << DamagedScoreBytes("flipped", Folder("made") / "score.bin");
    FullPipe out;
    const pid_t pid = StartPlayer(folder, {"-LogNormal"}, {kFewFrames}, {.out = out.writeEnd()});
    out.closeWriteEnd();
    ASSERT_GT(pid, 0);
    int status = 0;
    const fs::path log = folder / "player.log";
    ASSERT_TRUE(WaitOrKill(pid, 60, status)) << "still running: its exit waits on stdout\n" << ReadFile(log);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find("[warning] LZ4 frame not decoded: ERROR_frameType_unknown\n"), std::string::npos) << text;
    EXPECT_NE(text.find("is damaged: kept as savedata/score.bin.bad"), std::string::npos) << text;
    EXPECT_TRUE(ReadScoreFile(folder / "savedata" / "score.bin").read);
}

// Whether the process ignores SIGPIPE, as the player does from the first line of its main.
bool IgnoresSigpipe(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigIgn:")) return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGPIPE - 1)) & 1) != 0;
    }
    return false;
}

// Started with fds 0 to 2 closed (as a launcher or a service manager may start it), the player
// once gave those numbers to its first opens: stdout to a temporary of the object-detection
// cascades, stderr, where the log goes, to the font cache's unpacking, so the log was written
// into the fonts. From main on (before it the system loads the libraries, each on the lowest
// free fd for a moment), fds 0 to 2 are /dev/null whenever they are looked at, no file the
// player writes (the caches, the save) holds a log line, and it ends as usual.
TEST_F(PlayerProgram, StartedWithTheStandardStreamsClosedLogsIntoNoFile) {
    const fs::path folder = Folder("closed_streams");
    hvn::test::WriteChangedDemo(folder, {});
    const pid_t pid = StartPlayer(folder, {"-LogMore"}, {"XDG_DATA_HOME=" + (folder / "xdg").string(), kFewFrames}, {.closed = true});
    ASSERT_GT(pid, 0);
    std::set<std::string> seen[3];
    bool inMain = false;
    bool ended = false;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(Scaled(60));
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < deadline) {
        inMain = inMain || IgnoresSigpipe(pid);
        for (int fd = 0; fd <= 2 && inMain; ++fd) {
            std::error_code gone; // closed, or the player has ended
            const fs::path target = fs::read_symlink("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd), gone);
            if (!gone) seen[fd].insert(target.string());
        }
        usleep(2'000);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "still running after a minute";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(seen[fd], std::set<std::string>{"/dev/null"}) << "fd " << fd;
    EXPECT_TRUE(ReadScoreFile(folder / "savedata" / "score.bin").read);
    EXPECT_TRUE(fs::exists(folder / "xdg/Halvern/0.4.3.1/font")) << "the font cache was not made";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadFile(entry.path());
        for (const char* mark : {"[info] ", "[debug] ", "[trace] "}) {
            EXPECT_EQ(text.find(mark), std::string::npos) << entry.path() << " holds log lines";
        }
    }
}

} // namespace zt_player_streams_program_test
