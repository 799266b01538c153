// The player's command line as a Linux user meets it: --help and --version answer on stdout with
// status 0 before any window or game (1 and a line when stdout takes nothing); an option of two
// dashes it does not take ends it with status 2 and a line; "--" ends the options; and an error its steps did not catch (a thread that cannot start) ends it
// with status 1 and the reason, not at SIGABRT.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/child_wait.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/program_start.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace player_arguments_test {

namespace fs = std::filesystem;

fs::path PlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "../../shell/halvern"; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Ended {
    int status = -1; // the exit status; -1 when it did not exit
    std::string out, err;
};

// The player (through `wrap`, when given) in `folder` with the demo's archive beside it, its stdout
// and stderr in files of their own.
Ended RunPlayer(const fs::path& folder, const std::vector<std::string>& args, std::vector<std::string> wrap = {}) {
    const fs::path outPath = folder / "out.txt", errPath = folder / "err.txt";
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    fs::path program = PlayerPath();
    std::vector<std::string> words = args;
    if (!wrap.empty()) {
        program = wrap.front();
        wrap.erase(wrap.begin());
        wrap.push_back(PlayerPath().string());
        wrap.insert(wrap.end(), args.begin(), args.end());
        words = wrap;
    }
    const pid_t pid = hvn::test::StartProgram(program, folder, words, {"HALVERN_HEADLESS_FRAMES=1"},
                                              {.err = err, .out = out});
    ::close(out);
    ::close(err);
    Ended ended;
    if (pid > 0) {
        const int status = hvn::test::WaitForChild(pid, "the player");
        ended.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        ADD_FAILURE() << "cannot start " << program;
    }
    ended.out = ReadFile(outPath);
    ended.err = ReadFile(errPath);
    return ended;
}

class PlayerArguments : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(PlayerPath())) << PlayerPath();
        hvn::test::WriteChangedDemo(scratch.path, {});
    }
    // Nothing of a game: no log, no log page, no save folder.
    void ExpectNoGame(const Ended& ended) const {
        EXPECT_EQ(ended.err.find("[trace]"), std::string::npos) << ended.err;
        EXPECT_FALSE(fs::exists(scratch.path / "halvern_log.html"));
        EXPECT_FALSE(fs::exists(scratch.path / "savedata"));
    }

    const hvn::test::ScratchSubfolder scratch{"player_arguments"};
};

TEST_F(PlayerArguments, HelpTellsTheArchiveTheArgumentsTheEnvironmentTheKeysAndTheStatuses) {
    // The first of the program's own options decides, wherever the game's options stand.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"}, {"-LogMore", "--help", "--version"}}) {
        const Ended ended = RunPlayer(scratch.path, args);
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_EQ(ended.err, "");
        for (const char* part : {"Usage: halvern ", "kortemvalise.DAT", "-LogLess", "-LogNormal", "-LogMore", "-DINPUT",
                                 "-XINPUT", "-DISPVER", "--version", "HALVERN_MEMORY_LIMIT", "HALVERN_HEADLESS_FRAMES",
                                 "README.md", "Exit status:", "  0  ", "  1  ", "  2  "}) {
            EXPECT_NE(ended.out.find(part), std::string::npos) << part << "\n" << ended.out;
        }
        ExpectNoGame(ended);
    }
}

TEST_F(PlayerArguments, VersionIsOneLine) {
    const Ended ended = RunPlayer(scratch.path, {"--version"});
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_TRUE(std::regex_match(ended.out, std::regex("halvern [0-9]+\\.[0-9]+\\.[0-9]+\n"))) << ended.out;
    EXPECT_EQ(ended.err, "");
    ExpectNoGame(ended);
}

// One dash stays the game's own: named in a warning and ignored (PlayerProgram's tests).
TEST_F(PlayerArguments, AnUnknownOptionOfTwoDashesEndsWithStatusTwo) {
    for (const std::string arg : {"--bogus", "---", "--HELP", "--help=1"}) {
        const Ended ended = RunPlayer(scratch.path, {"-LogMore", arg});
        EXPECT_EQ(ended.status, 2) << arg << "\n" << ended.err;
        EXPECT_EQ(ended.err, "halvern: unknown option " + arg + " (halvern --help lists the options)\n");
        EXPECT_EQ(ended.out, "");
        ExpectNoGame(ended);
    }
}

// As GNU programs have it: "--" ends the options, so that what follows is none, the program's
// own or the game's, and the player plays.
TEST_F(PlayerArguments, TwoDashesEndTheOptions) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--"}, {"--", "--help"}, {"-LogMore", "--", "--version", "--bogus"}}) {
        const Ended ended = RunPlayer(scratch.path, args);
        SCOPED_TRACE(args.size());
        EXPECT_EQ(ended.status, 0) << ended.err;
        EXPECT_EQ(ended.out.find("Usage: halvern"), std::string::npos) << ended.out;
        EXPECT_TRUE(fs::is_regular_file(scratch.path / "savedata" / "score.bin")) << ended.err;
        EXPECT_EQ(ended.err.find("Unknown command-line argument ignored: --\n"), std::string::npos) << ended.err;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[i - 1] == "--" || args[i].starts_with("--")) {
                EXPECT_NE(ended.err.find("Unknown command-line argument ignored: " + args[i]), std::string::npos) << ended.err;
            }
        }
        fs::remove_all(scratch.path / "savedata");
    }
}

// /dev/full, or a pipe whose reader has gone: the text is lost, said, and the status is 1.
TEST_F(PlayerArguments, HelpAndVersionToAStdoutThatTakesNothingEndWithStatusOneAndALine) {
    for (const bool full : {true, false}) {
        for (const char* arg : {"--help", "--version"}) {
            SCOPED_TRACE(std::string(arg) + (full ? " to /dev/full" : " to a closed pipe"));
            int out = -1;
            int ends[2] = {-1, -1};
            if (full) {
                out = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
            } else if (::pipe2(ends, O_CLOEXEC) == 0) {
                ::close(ends[0]);
                out = ends[1];
            }
            ASSERT_GE(out, 0);
            const fs::path errPath = scratch.path / "err.txt";
            const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            const pid_t pid = hvn::test::StartProgram(PlayerPath(), scratch.path, {arg}, {}, {.err = err, .out = out});
            ::close(out);
            ::close(err);
            ASSERT_GT(pid, 0);
            const int status = hvn::test::WaitForChild(pid, "the player");
            const std::string text = ReadFile(errPath);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << text;
            EXPECT_EQ(text, std::string("halvern: write error on standard output: ") +
                                (full ? "No space left on device" : "Broken pipe") + "\n");
            EXPECT_FALSE(fs::exists(scratch.path / "savedata"));
        }
    }
}

// RLIMIT_NPROC past: no thread starts, the end watch's first. Root passes that limit, so as root
// the player runs as a user of its own (setpriv): the limit counts all of a user's processes, and
// other tests run players as nobody meanwhile.
TEST_F(PlayerArguments, AThreadThatCannotStartEndsWithStatusOneAndTheReason) {
    std::vector<std::string> wrap{"/usr/bin/prlimit", "--nproc=1", "--"};
    if (::geteuid() == 0) {
        const std::string user = std::to_string(50000 + ::getpid() % 20000);
        for (const std::string& word : {std::string("/usr/bin/setpriv"), "--reuid=" + user, "--regid=" + user,
                                        std::string("--clear-groups"), std::string("--")}) {
            wrap.push_back(word);
        }
    }
    const Ended ended = RunPlayer(scratch.path, {}, wrap);
    EXPECT_EQ(ended.status, 1) << ended.err;
    // (LeakSanitizer's own thread at exit cannot start either: its complaint may follow.)
    EXPECT_NE(ended.err.find("thread could not start: Resource temporarily unavailable\n"), std::string::npos)
        << ended.err;
    EXPECT_FALSE(fs::exists(scratch.path / "savedata" / "score.bin"));
}

} // namespace player_arguments_test
