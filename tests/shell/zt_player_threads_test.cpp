// The player where the system gives few threads: in a pids cgroup (a container's pids limit,
// systemd's TasksMax) and under RLIMIT_NPROC as an ordinary user (one of the test's own), a thread that cannot start ends
// the start with status 1 and a line naming the thread, never at SIGABRT, and the save already
// there is kept as it was.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "tests/shell/box_answer.hpp"
#include "tests/support/command_within.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tests/support/scratch_subfolder.hpp"
#include "tests/support/x11_server.hpp"


namespace zt_player_threads_test {

namespace fs = std::filesystem;

fs::path PlayerPath() { return fs::read_symlink("/proc/self/exe").parent_path() / "../../shell/halvern"; }

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The shell's words for the player in `folder`, headless and silent, its lines in player.log (a
// file: another user cannot open a pipe of root's again, as the player does to write without
// waiting).
// llvmpipe draws inline (LP_NUM_THREADS=0), as the test preset has it; the window's test below
// leaves its count to the player, which bounds it by the room.
std::string PlayerCommand(const fs::path& folder, const std::string& before = {}) {
    return "cd '" + folder.string() + "' && exec env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0 " +
           "HALVERN_MEMORY_LIMIT=512M HALVERN_HEADLESS_FRAMES=10 XDG_DATA_HOME='" + (folder / "xdg").string() + "' " +
           before + " '" + fs::weakly_canonical(PlayerPath()).string() + "' > player.log 2>&1";
}

// A pids cgroup of the test's own (v1's pids hierarchy, or v2 where the pids controller is on),
// removed with the object; none where the machine has no such hierarchy to write.
class PidsGroup {
public:
    explicit PidsGroup(const std::string& name) {
        for (const fs::path& root : {fs::path("/sys/fs/cgroup/pids"), fs::path("/sys/fs/cgroup")}) {
            std::error_code error;
            if (!fs::exists(root / "cgroup.procs", error)) continue;
            if (root == "/sys/fs/cgroup" && ReadFile(root / "cgroup.subtree_control").find("pids") == std::string::npos) continue;
            const fs::path group = root / (name + "-" + std::to_string(getpid()));
            if (fs::create_directory(group, error) && fs::exists(group / "pids.max", error)) {
                m_path = group;
                return;
            }
            fs::remove(group, error);
        }
    }
    ~PidsGroup() {
        std::error_code ignored;
        if (m_path) fs::remove(*m_path, ignored); // empty again once the player has ended
    }
    PidsGroup(const PidsGroup&) = delete;
    PidsGroup& operator=(const PidsGroup&) = delete;

    const std::optional<fs::path>& path() const { return m_path; }
    bool setMax(int tasks) const {
        std::ofstream out(*m_path / "pids.max");
        out << tasks;
        out.close();
        return static_cast<bool>(out);
    }

private:
    std::optional<fs::path> m_path;
};

struct Ending {
    std::string limit;
    hvn::test::CommandRun run;
    std::string log;
};

// What every start under few threads must show: an end at status 1 by the player's own word,
// naming what could not start, and the save of the game before untouched; or, where the threads
// were enough (the graphics driver's count is the machine's and the environment's), a whole play.
// Whether it was refused.
bool ExpectRefusedOrPlayed(const Ending& end, const fs::path& folder, const std::string& saved) {
    SCOPED_TRACE(end.limit);
    EXPECT_TRUE(end.run.ended) << end.log;
    EXPECT_TRUE(WIFEXITED(end.run.status)) << "ended by signal " << WTERMSIG(end.run.status) << "\n" << end.log;
    EXPECT_EQ(end.log.find("terminate called"), std::string::npos) << end.log;
    if (!WIFEXITED(end.run.status) || WEXITSTATUS(end.run.status) == 0) return false;
    EXPECT_EQ(WEXITSTATUS(end.run.status), 1) << end.log;
    EXPECT_NE(end.log.find("could not start: Resource temporarily unavailable"), std::string::npos) << end.log;
    EXPECT_EQ(ReadFile(folder / "savedata" / "score.bin"), saved);
    return true;
}

// A user of the test's own, whom no other process runs as: RLIMIT_NPROC counts the user's
// processes and threads all together (nobody's, say, which other tests run as at the same time).
uid_t OwnUser() { return static_cast<uid_t>(70000 + getpid() % 20000); }

class PlayerThreads : public ::testing::Test {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "a pids cgroup and another user's limits need root";
        hvn::test::WriteChangedDemo(m_folder.path, {});
        // The test's own user plays here too.
        fs::permissions(m_folder.path, fs::perms::all);
        const hvn::test::CommandRun first = hvn::test::RunWithin(PlayerCommand(m_folder.path), std::chrono::seconds(90));
        ASSERT_TRUE(first.ended && WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0)
            << ReadFile(m_folder.path / "player.log");
        m_saved = ReadFile(m_folder.path / "savedata" / "score.bin");
        ASSERT_FALSE(m_saved.empty());
        // That user's runs read and write the same save.
        for (const auto& entry : fs::recursive_directory_iterator(m_folder.path)) {
            if (::chown(entry.path().c_str(), OwnUser(), OwnUser()) != 0) FAIL() << "cannot hand " << entry.path() << " over";
        }
    }

    hvn::test::ScratchSubfolder m_folder{"threads"};
    std::string m_saved;
};

// pids.max 3 to 28 leaves the player's start one thread short at every step of it: the engine's
// own threads, the audio's, the speech library's (which ends the process when its thread does
// not start, so it is not started then), the application thread; the archive loader and the
// decode pools do without theirs (each file and picture then read or decoded in its turn).
TEST_F(PlayerThreads, APidsLimitEndsTheStartWithItsReason) {
    const PidsGroup group("halvern-threads");
    if (!group.path()) GTEST_SKIP() << "no pids cgroup to write here";
    for (int tasks = 3; tasks <= 28; ++tasks) {
        ASSERT_TRUE(group.setMax(tasks));
        const std::string join = "echo $$ > '" + (*group.path() / "cgroup.procs").string() + "' && ";
        const Ending end{"pids.max " + std::to_string(tasks),
                         hvn::test::RunWithin(join + PlayerCommand(m_folder.path), std::chrono::seconds(60)),
                         ReadFile(m_folder.path / "player.log")};
        const bool refused = ExpectRefusedOrPlayed(end, m_folder.path, m_saved);
        // Three are short of the engine's own threads on any machine.
        if (tasks == 3) {
            EXPECT_TRUE(refused);
        }
        if (!refused) m_saved = ReadFile(m_folder.path / "savedata" / "score.bin");
    }
}

// RLIMIT_NPROC counts the user's threads: 1 leaves not even the end watch's, 2 not the
// application thread.
TEST_F(PlayerThreads, AnOrdinaryUsersThreadLimitEndsTheStartWithItsReason) {
    if (!fs::exists("/usr/bin/setpriv") || !fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no setpriv or prlimit";
    for (const int threads : {1, 2}) {
        const std::string user = std::to_string(OwnUser());
        const std::string as = "/usr/bin/prlimit --nproc=" + std::to_string(threads) + " /usr/bin/setpriv --reuid=" +
                               user + " --regid=" + user + " --clear-groups";
        const Ending end{"RLIMIT_NPROC " + std::to_string(threads),
                         hvn::test::RunWithin(PlayerCommand(m_folder.path, as), std::chrono::seconds(60)),
                         ReadFile(m_folder.path / "player.log")};
        EXPECT_TRUE(ExpectRefusedOrPlayed(end, m_folder.path, m_saved));
    }
}

// In a window, on a display of the test's own: each start under RLIMIT_NPROC 15 and 22 as an
// ordinary user and under pids.max 8 to 40 plays (and ends at SIGTERM with status 0) or is
// refused within seconds with its reason in SDL's box (answered here) and on the log page, status
// 1; never GLib's end at SIGTRAP when GTK's threads cannot start, never a first draw that waits
// for the graphics driver's threads for ever.
TEST_F(PlayerThreads, AThreadLimitInAWindowPlaysOrIsRefusedWithItsBox) {
    const PidsGroup group("halvern-window-threads");
    if (!group.path()) GTEST_SKIP() << "no pids cgroup to write here";
    if (!fs::exists("/usr/bin/setpriv") || !fs::exists("/usr/bin/prlimit")) GTEST_SKIP() << "no setpriv or prlimit";
    const hvn::test::X11Server server(30);
    if (!server.runs()) GTEST_SKIP() << "no Xvfb";
    const auto start = [&](const std::string& limit, const std::string& join, const std::string& as) {
        SCOPED_TRACE(limit);
        std::error_code ignored;
        fs::remove(m_folder.path / "halvern_log.html", ignored);
        const std::string command = join + "cd '" + m_folder.path.string() + "' && exec " + as + " env -u LP_NUM_THREADS DISPLAY=" +
                                    server.name() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy HALVERN_MEMORY_LIMIT=512M XDG_DATA_HOME='" +
                                    (m_folder.path / "xdg").string() + "' '" + fs::weakly_canonical(PlayerPath()).string() +
                                    "' > player.log 2>&1";
        const box_answer::WindowedEnd end = box_answer::RunAnsweringTheBox(command, server.name(), m_folder.path);
        const std::optional<int>& status = end.status;
        const bool boxed = end.boxed;
        const std::string log = ReadFile(m_folder.path / "player.log");
        ASSERT_TRUE(status) << log;
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << "\n" << log;
        EXPECT_EQ(log.find("GLib-ERROR"), std::string::npos) << log;
        if (WEXITSTATUS(*status) == 0) return;
        EXPECT_EQ(WEXITSTATUS(*status), 1) << log;
        EXPECT_TRUE(boxed) << log;
        EXPECT_NE(log.find("could not start: Resource temporarily unavailable"), std::string::npos) << log;
        EXPECT_TRUE(fs::exists(m_folder.path / "halvern_log.html")) << log;
    };
    // The user's own first: the folder is theirs until root's runs write in it.
    const std::string user = std::to_string(OwnUser());
    for (const int threads : {15, 22}) {
        start("RLIMIT_NPROC " + std::to_string(threads), "",
              "/usr/bin/prlimit --nproc=" + std::to_string(threads) + " /usr/bin/setpriv --reuid=" + user + " --regid=" + user +
                  " --clear-groups");
    }
    for (const int tasks : {8, 12, 16, 24, 32, 40}) {
        ASSERT_TRUE(group.setMax(tasks));
        start("pids.max " + std::to_string(tasks), "echo $$ > '" + (*group.path() / "cgroup.procs").string() + "' && ", "");
    }
}

} // namespace zt_player_threads_test
