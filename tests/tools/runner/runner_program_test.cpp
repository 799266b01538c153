// The runner program as a user's shell or launcher starts it, set up as the player is: under a
// file-size limit it fails with its reason and leaves no temporary; an end signal ends its game
// through the save, with status 0, or 1 and its line when the save fails; each line comes once and in order, after the game's; a full
// stderr nobody reads never keeps it, or the demo builder, from ending; outside text is shown,
// not sent; --help and --version; a stdout that takes nothing; its numbers read whole and "--"; the
// demo builder under a file-size limit; the runner's own address-space need.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/save_folder/zt_save_lock.hpp"
#include "tests/support/child_wait.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/program_start.hpp"
#include "tests/support/scratch_subfolder.hpp"

const char* HvnGameRunnerPath(); // tests/tools/runner/CMakeLists.txt
const char* HvnDemogamePath();

namespace runner_program_test {

namespace fs = std::filesystem;

constexpr const char* kSaveFailed = "game_runner: the game's data could not be saved\n";

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The exit status, -1 when the program did not exit (killed by a signal, or past its deadline).
int ExitStatus(pid_t pid, const std::string& what, std::chrono::milliseconds limit = hvn::test::ChildDeadline) {
    if (pid <= 0) {
        ADD_FAILURE() << "cannot start " << what;
        return -1;
    }
    const int status = hvn::test::WaitForChild(pid, what, limit);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Ended {
    int status = -1;
    std::string err; // its stderr
};

// Runs the program in `folder`, its stdout on `out` (/dev/null when none), its stderr a pipe read
// here to its end.
Ended RunReadingStderr(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder,
                       int out = -1) {
    Ended ended;
    int ends[2];
    const int null = out >= 0 ? ::dup(out) : ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "no pipe or /dev/null";
        return ended;
    }
    const pid_t pid = hvn::test::StartProgram(program, folder, args, {}, {.err = ends[1], .out = null});
    ::close(ends[1]);
    ::close(null);
    const auto deadline = std::chrono::steady_clock::now() + hvn::test::ChildDeadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{ends[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        if (n <= 0) break;
        ended.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    ended.status = ExitStatus(pid, program.filename().string());
    return ended;
}

class RunnerProgram : public testing::Test {
protected:
    void SetUp() override { hvn::test::WriteChangedDemo(scratch.path, {}); }
    fs::path Saves() const { return scratch.path / "savedata"; }

    const hvn::test::ScratchSubfolder scratch{"runner_program"};
};

// ulimit -f: the save's write fails with EFBIG (not the process at SIGXFSZ), its temporary goes,
// and the runner ends as at any save that failed.
TEST_F(RunnerProgram, UnderAFileSizeLimitFailsWithItsReasonAndLeavesNoTemporary) {
    const Ended run = RunReadingStderr("/usr/bin/prlimit", {"--fsize=4096", "--", HvnGameRunnerPath(), "kortemvalise.DAT", "--frames", "60"},
                                       scratch.path);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("[error] ZT_SCORE::DebugSave savedata/score.bin: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("File too large"), std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with(kSaveFailed)) << run.err;
    ASSERT_TRUE(fs::is_directory(Saves()));
    EXPECT_FALSE(fs::exists(Saves() / "score.bin"));
    for (const fs::directory_entry& entry : fs::directory_iterator(Saves())) {
        EXPECT_EQ(entry.path().filename(), "score.bin.lock") << "left: " << entry.path();
    }
}

struct SignalCase {
    const char* name;
    int signal;
    bool saveFails; // score.bin is a folder: the save cannot be written
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class RunnerAtAnEndSignal : public RunnerProgram, public testing::WithParamInterface<SignalCase> {};

// As the player: the game ends between two frames and saves; the status is 0, or 1 with the
// save's line when the save fails (never 0 from a return before the end).
TEST_P(RunnerAtAnEndSignal, EndsThroughTheSaveWhoseFailureIsItsStatus) {
    const SignalCase& c = GetParam();
    if (c.saveFails) fs::create_directories(Saves() / "score.bin");
    const fs::path frames = scratch.path / "frames.txt";
    const int out = ::open(frames.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    const pid_t pid = hvn::test::StartProgram(HvnGameRunnerPath(), scratch.path,
                                              {"kortemvalise.DAT", "--frames", "100000000", "--autopilot"}, {},
                                              {.out = out, .log = "runner.log"});
    ::close(out);
    ASSERT_GT(pid, 0);
    // Playing: its first frames' lines are out.
    for (int waited = 0; fs::file_size(frames) == 0 && waited < 30'000; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(fs::file_size(frames), 0u) << "the runner never played";
    ::kill(pid, c.signal);
    const int status = ExitStatus(pid, "the runner");
    const std::string log = ReadFile(scratch.path / "runner.log");
    EXPECT_NE(log.find("game_runner: asked to end after "), std::string::npos) << log;
    if (c.saveFails) {
        EXPECT_EQ(status, 1) << log;
        EXPECT_NE(log.find("[error] ZT_SCORE::DebugSave savedata/score.bin: "), std::string::npos) << log;
        EXPECT_TRUE(log.ends_with(kSaveFailed)) << log;
    } else {
        EXPECT_EQ(status, 0) << log;
        EXPECT_TRUE(fs::is_regular_file(Saves() / "score.bin")) << log;
        EXPECT_EQ(log.find("[error]"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(, RunnerAtAnEndSignal,
                         testing::Values(SignalCase{"sigterm", SIGTERM, false}, SignalCase{"sigint", SIGINT, false},
                                         SignalCase{"sighup", SIGHUP, false},
                                         SignalCase{"sigterm_save_fails", SIGTERM, true}),
                         [](const testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// A frame that never ends when the signal comes (stuck_runner/): as the player's, a second later
// the last rankings and settings are written from the watch, the log says so, and the status is 1.
TEST_F(RunnerProgram, ASignalThatFindsAFrameStuckSavesTheLastRankingsAndSettings) {
    const fs::path stuck = fs::read_symlink("/proc/self/exe").parent_path() / "stuck_runner";
    const pid_t pid = hvn::test::StartProgram(stuck, scratch.path, {"kortemvalise.DAT", "--frames", "100000", "--autopilot"},
                                              {}, {.log = "runner.log"});
    ASSERT_GT(pid, 0);
    const fs::path log = scratch.path / "runner.log";
    bool there = false;
    for (int waited = 0; !there && waited < 30'000; waited += 5) {
        there = ReadFile(log).find("stuck_runner: this frame does not end") != std::string::npos;
        if (!there) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(there) << ReadFile(log);
    ::kill(pid, SIGTERM);
    const int status = ExitStatus(pid, "the stuck runner", std::chrono::seconds(20));
    const std::string text = ReadFile(log);
    EXPECT_EQ(status, 1) << text;
    std::size_t at = 0;
    for (const char* line : {"[error] Main: the game did not reach its shutdown after the request to end: its last "
                             "rankings and settings are saved",
                             "[error] 🛑 The application did not end within 1 s of the request to end: the "
                             "process ends with status 1"}) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " missing or out of order\n" << text;
        at = found + 1;
    }
    EXPECT_TRUE(fs::is_regular_file(Saves() / "score.bin")) << text;
}

// As the player's: a request to end that comes while the game loads stops the load, and the
// runner writes nothing (score.bin was not read yet) and exits 1.
TEST_F(RunnerProgram, AnEndAskedWhileTheGameLoadsSavesNothing) {
    const fs::path stuck = fs::read_symlink("/proc/self/exe").parent_path() / "stuck_runner";
    const pid_t pid = hvn::test::StartProgram(stuck, scratch.path, {"kortemvalise.DAT", "--frames", "100000"},
                                              {"STUCK_RUNNER_END_FIRST=1"}, {.log = "runner.log"});
    const int status = ExitStatus(pid, "the stuck runner");
    const std::string text = ReadFile(scratch.path / "runner.log");
    EXPECT_EQ(status, 1) << text;
    EXPECT_TRUE(text.ends_with("stuck_runner: the request to end came while the game loaded: it ends unsaved\n")) << text;
    EXPECT_FALSE(fs::exists(Saves() / "score.bin")) << text;
}

// What a case leaves in place while its program runs (another player's lock).
using Held = std::shared_ptr<void>;

struct FullStderrCase {
    const char* name;
    bool demogame; // the demo builder, else the runner
    std::vector<std::string> args;
    std::function<Held(const fs::path& folder)> make;
    int status;
};

void PrintTo(const FullStderrCase& c, std::ostream* os) { *os << c.name; }

class FullStderr : public RunnerProgram, public testing::WithParamInterface<FullStderrCase> {};

// A launcher that reads stderr only at the end, a paused pager: the line that would not fit is
// dropped, and the program ends with its status.
TEST_P(FullStderr, NeverKeepsTheProgramFromEnding) {
    const FullStderrCase& c = GetParam();
    const Held held = c.make(scratch.path);
    hvn::test::FullPipe pipe;
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = hvn::test::StartProgram(c.demogame ? HvnDemogamePath() : HvnGameRunnerPath(), scratch.path,
                                              c.args, {}, {.err = pipe.writeEnd(), .out = null});
    ::close(null);
    pipe.closeWriteEnd();
    EXPECT_EQ(ExitStatus(pid, c.name, std::chrono::seconds(30)), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    , FullStderr,
    testing::Values(
        FullStderrCase{"truncated_archive", false, {"kortemvalise.DAT", "--frames", "10"},
                       [](const fs::path& folder) {
                           fs::resize_file(folder / "kortemvalise.DAT", fs::file_size(folder / "kortemvalise.DAT") / 2);
                           return Held{};
                       },
                       1},
        FullStderrCase{"locked_folder", false, {"kortemvalise.DAT", "--frames", "10"},
                       [](const fs::path& folder) {
                           auto lock = std::make_shared<ZT_SAVE_LOCK>(folder / "savedata");
                           EXPECT_EQ(lock->State(), ZT_SAVE_LOCK::STATE::Held);
                           return Held(lock);
                       },
                       1},
        FullStderrCase{"wrong_argument", false, {"kortemvalise.DAT", "--frames"}, [](const fs::path&) { return Held{}; },
                       2},
        FullStderrCase{"demo_builder_folder_not_made", true, {"--no-audio", "a_file/demo"},
                       [](const fs::path& folder) {
                           std::ofstream(folder / "a_file") << "a file";
                           return Held{};
                       },
                       1}),
    [](const testing::TestParamInfo<FullStderrCase>& info) { return std::string(info.param.name); });

// The last line comes after the error logged before it, which a file's writer thread writes: three
// runners at once on one processor (where a line written straight to stderr overtook the queued one
// in 2 runs of 36), a hundred times, each on a save folder whose score.bin is a folder. Each run
// takes a few hundredths of a second.
TEST(RunnerLines, ComeOnceAndInOrderInAHundredRunsOfThreeAtOnce) {
    const hvn::test::ScratchSubfolder scratch{"runner_lines"};
    std::vector<fs::path> folders;
    for (int i = 0; i < 3; ++i) {
        folders.push_back(scratch.path / std::to_string(i));
        fs::create_directories(folders.back() / "savedata" / "score.bin");
        hvn::test::WriteChangedDemo(folders.back(), {});
    }
    const std::string loadLine = "[error] ZT_SCORE::DebugLoad savedata/score.bin: ";
    // One of the processors this one may run on.
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(::sched_getaffinity(0, sizeof set, &set), 0);
    int first = 0;
    while (!CPU_ISSET(first, &set)) ++first;
    const std::string processor = std::to_string(first);
    int outOfOrder = 0;
    for (int round = 0; round < 100 && outOfOrder == 0; ++round) {
        std::vector<pid_t> pids;
        for (const fs::path& folder : folders) {
            pids.push_back(hvn::test::StartProgram("/usr/bin/taskset",  folder,
                                                   {"-c", processor, HvnGameRunnerPath(), "kortemvalise.DAT", "--frames", "1"},
                                                   {}, {.log = "runner.log"}));
        }
        for (std::size_t i = 0; i < pids.size(); ++i) {
            EXPECT_EQ(ExitStatus(pids[i], "a runner"), 1);
            const std::string log = ReadFile(folders[i] / "runner.log");
            const std::size_t load = log.find(loadLine);
            const bool inOrder = load != std::string::npos && log.find(loadLine, load + 1) == std::string::npos &&
                                 log.ends_with(kSaveFailed) && log.find(kSaveFailed) == log.size() - std::strlen(kSaveFailed);
            if (!inOrder) {
                ++outOfOrder;
                ADD_FAILURE() << "round " << round << ", runner " << i << ":\n" << log;
            }
        }
    }
    EXPECT_EQ(outOfOrder, 0);
}

struct OutsideTextCase {
    const char* name;
    std::vector<std::string> args;
    const char* lineStart; // the line that names the outside text
};

void PrintTo(const OutsideTextCase& c, std::ostream* os) { *os << c.name; }

class RunnerOutsideText : public RunnerProgram, public testing::WithParamInterface<OutsideTextCase> {};

// A file name's ESC and BEL reach stderr as text: no terminal takes them as a title to set.
TEST_P(RunnerOutsideText, IsShownNotSent) {
    const OutsideTextCase& c = GetParam();
    const Ended run = RunReadingStderr(HvnGameRunnerPath(), c.args, scratch.path);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\x07'), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.lineStart), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("]0;owned"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    , RunnerOutsideText,
    testing::Values(OutsideTextCase{"archive_name", {"\x1b]0;owned\x07.DAT"}, "[error] FileSystem Initialize failed: "},
                    OutsideTextCase{"input_name", {"kortemvalise.DAT", "--input", "\x1b]0;owned\x07.txt"},
                                    "game_runner: cannot read "}),
    [](const testing::TestParamInfo<OutsideTextCase>& info) { return std::string(info.param.name); });

enum class Stdout { Full, ClosedPipe };

struct StdoutCase {
    const char* name;
    bool demogame; // the demo builder, else the runner
    std::vector<std::string> args;
    Stdout out;
    bool saves; // a game was played: its save is written all the same
};

void PrintTo(const StdoutCase& c, std::ostream* os) { *os << c.name; }

class StdoutThatTakesNothing : public RunnerProgram, public testing::WithParamInterface<StdoutCase> {};

// /dev/full, or a pipe whose reader has gone (SIGPIPE is ignored: EPIPE): what was asked for is
// lost, so the program says so and exits 1, as GNU tools do; a game played still ends through
// its save.
TEST_P(StdoutThatTakesNothing, EndsWithStatusOneAndALine) {
    const StdoutCase& c = GetParam();
    int out = -1;
    int ends[2] = {-1, -1};
    if (c.out == Stdout::Full) {
        out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    } else if (::pipe2(ends, O_CLOEXEC) == 0) {
        ::close(ends[0]);
        out = ends[1];
    }
    ASSERT_GE(out, 0);
    const char* name = c.demogame ? "demogame" : "game_runner";
    const Ended run = RunReadingStderr(c.demogame ? HvnDemogamePath() : HvnGameRunnerPath(), c.args, scratch.path, out);
    ::close(out);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::string line = std::string(name) + ": write error on standard output: " +
                             (c.out == Stdout::Full ? "No space left on device" : "Broken pipe") + "\n";
    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("[error]"), std::string::npos) << run.err;
    EXPECT_EQ(fs::is_regular_file(Saves() / "score.bin"), c.saves) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    , StdoutThatTakesNothing,
    testing::Values(StdoutCase{"frames_full", false, {"kortemvalise.DAT", "--frames", "400"}, Stdout::Full, true},
                    StdoutCase{"frames_closed_pipe", false, {"kortemvalise.DAT", "--frames", "400"}, Stdout::ClosedPipe, true},
                    StdoutCase{"help_full", false, {"--help"}, Stdout::Full, false},
                    StdoutCase{"version_closed_pipe", false, {"--version"}, Stdout::ClosedPipe, false},
                    StdoutCase{"demo_builder_full", true, {"--no-audio", "built"}, Stdout::Full, false},
                    StdoutCase{"demo_builder_closed_pipe", true, {"--no-audio", "built"}, Stdout::ClosedPipe, false}),
    [](const testing::TestParamInfo<StdoutCase>& info) { return std::string(info.param.name); });

// ulimit -f 4 (4 KiB): the archive's write fails with EFBIG, not the builder at SIGXFSZ; it says
// why, exits 1 and leaves nothing in the folder.
TEST_F(RunnerProgram, TheDemoBuilderUnderAFileSizeLimitFailsWithItsReasonAndLeavesNoTemporary) {
    const Ended run = RunReadingStderr("/usr/bin/prlimit", {"--fsize=4096", "--", HvnDemogamePath(), "built"}, scratch.path);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("cannot write built/kortemvalise.DAT (File too large)"), std::string::npos) << run.err;
    ASSERT_TRUE(fs::is_directory(scratch.path / "built"));
    EXPECT_TRUE(fs::is_empty(scratch.path / "built")) << fs::directory_iterator(scratch.path / "built")->path();
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// (A sanitizer's shadow maps far more than these.) The runner loads no graphics driver: its own
// need, not the player's 600 MiB and more, and a line that names it below that need.
TEST_F(RunnerProgram, PlaysAtThreeHundredMiBOfAddressSpaceAndNamesItselfBelowItsNeed) {
    const Ended plays = RunReadingStderr("/usr/bin/prlimit", {"--as=314572800", "--", HvnGameRunnerPath(), "kortemvalise.DAT",
                                                              "--frames", "300", "--autopilot"},
                                         scratch.path);
    EXPECT_EQ(plays.status, 0) << plays.err;
    EXPECT_TRUE(fs::is_regular_file(Saves() / "score.bin")) << plays.err;
    fs::remove_all(Saves());
    const Ended refused = RunReadingStderr("/usr/bin/prlimit", {"--as=83886080", "--", HvnGameRunnerPath(), "kortemvalise.DAT"},
                                           scratch.path);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(refused.err, "RLIMIT_AS (ulimit -v) allows 80 MiB of address space; the runner (game_runner) needs 96 MiB "
                           "to start: it does not start\n");
    EXPECT_FALSE(fs::exists(Saves()));
}
#endif

// A number is read whole, in decimal and in range, or the runner says which and exits 2, playing
// nothing.
TEST_F(RunnerProgram, ReadsItsNumbersWhole) {
    const struct {
        const char* option;
        const char* value;
        const char* unit;
    } cases[] = {{"--frames", "x", "frames"},           {"--frames", "10abc", "frames"},
                 {"--frames", "0x10", "frames"},        {"--frames", "4294967298", "frames"},
                 {"--frames", "2147483648", "frames"},  {"--frames", "99999999999999999999", "frames"},
                 {"--frames", "-1", "frames"},          {"--frames", "", "frames"},
                 {"--frames", " 5", "frames"},          {"--tick", "x", "ticks"},
                 {"--tick", "0x10", "ticks"},           {"--tick", "4294967296", "ticks"},
                 {"--tick", "-1", "ticks"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " '" + c.value + "'");
        const Ended run = RunReadingStderr(HvnGameRunnerPath(), {"kortemvalise.DAT", c.option, c.value}, scratch.path);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_TRUE(run.err.starts_with("game_runner: " + std::string(c.option) + " takes a whole number of " + c.unit +
                                        ", not '" + c.value + "'\nusage: game_runner ARCHIVE "))
            << run.err;
    }
    EXPECT_FALSE(fs::exists(Saves()));
    // A long one is named cut, with its length.
    const Ended run = RunReadingStderr(HvnGameRunnerPath(), {"kortemvalise.DAT", "--frames", std::string(5000, '7')}, scratch.path);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.starts_with("game_runner: --frames takes a whole number of frames, not '" + std::string(80, '7') +
                                    "... (5000 bytes)'\n"))
        << run.err;
}

// "--" ends the options: the next word is the archive, whatever it looks like, and no option
// follows.
TEST_F(RunnerProgram, TwoDashesEndTheOptions) {
    fs::copy_file(scratch.path / "kortemvalise.DAT", scratch.path / "--help");
    const fs::path frames = scratch.path / "frames.txt";
    const int out = ::open(frames.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    const Ended played = RunReadingStderr(HvnGameRunnerPath(), {"--frames", "3", "--", "--help"}, scratch.path, out);
    ::close(out);
    EXPECT_EQ(played.status, 0) << played.err;
    const std::string lines = ReadFile(frames);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 3) << lines;
    EXPECT_TRUE(lines.starts_with("0 ")) << lines;
    const Ended wrong = RunReadingStderr(HvnGameRunnerPath(), {"--", "kortemvalise.DAT", "--frames", "3"}, scratch.path);
    EXPECT_EQ(wrong.status, 2) << wrong.err;
    EXPECT_TRUE(wrong.err.starts_with("usage: game_runner ARCHIVE ")) << wrong.err;
}

// --help and --version on stdout with status 0, before any game (none is in the folder); a wrong
// argument says how it is used, with status 2.
TEST_F(RunnerProgram, TellsItsArgumentsAndVersion) {
    fs::remove(scratch.path / "kortemvalise.DAT");
    const auto run = [&](const std::vector<std::string>& args) {
        const int status = ExitStatus(hvn::test::StartProgram(HvnGameRunnerPath(), scratch.path, args, {},
                                                              {.log = "runner.log"}),
                                      "the runner");
        return std::make_pair(status, ReadFile(scratch.path / "runner.log"));
    };
    const auto [help, helpText] = run({"--help"});
    EXPECT_EQ(help, 0);
    EXPECT_TRUE(helpText.starts_with("usage: game_runner ARCHIVE ")) << helpText;
    for (const char* part : {"--frames N", "--autopilot", "--version", "SIGTERM", "Exit status: 0"}) {
        EXPECT_NE(helpText.find(part), std::string::npos) << part << "\n" << helpText;
    }
    const auto [version, versionText] = run({"--version"});
    EXPECT_EQ(version, 0);
    EXPECT_TRUE(versionText.starts_with("game_runner ") && versionText.ends_with("\n") &&
                versionText.find('\n') == versionText.size() - 1)
        << versionText;
    const auto [wrong, wrongText] = run({"--frames"});
    EXPECT_EQ(wrong, 2);
    EXPECT_TRUE(wrongText.starts_with("usage: game_runner ARCHIVE ")) << wrongText;
    EXPECT_FALSE(fs::exists(scratch.path / "savedata"));
}

} // namespace runner_program_test
