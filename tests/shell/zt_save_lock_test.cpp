// The save folder's lock: one player at a time, never a link followed or a FIFO waited on, never
// passed on to the programs the player starts.
#include "shell/save_folder/zt_save_lock.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/fifo_open.hpp"

extern char** environ;

namespace zt_save_lock_test {

namespace fs = std::filesystem;

// flock locks an open file, so two locks of one process conflict as two processes' do. A
// program started while the lock is held (a browser, from the options) does not hold it on.
TEST(SaveLock, OnePlayerAtATimeAndNotThoseItStarts) {
    const fs::path folder = fs::path("game") / "savedata";
    pid_t child = -1;
    {
        const ZT_SAVE_LOCK first(folder);
        ASSERT_EQ(first.State(), ZT_SAVE_LOCK::STATE::Held) << first.Error();
        EXPECT_TRUE(fs::is_regular_file(folder / ZT_SAVE_LOCK_NAME)) << "the folder is made as a save makes it";
        const ZT_SAVE_LOCK second(folder);
        EXPECT_EQ(second.State(), ZT_SAVE_LOCK::STATE::HeldElsewhere);
        EXPECT_EQ(second.Error(), "flock " + (folder / ZT_SAVE_LOCK_NAME).string() + ": held by another process");
        char sleep[] = "sleep";
        char seconds[] = "30";
        char* argv[] = {sleep, seconds, nullptr};
        ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    }
    const ZT_SAVE_LOCK again(folder);
    EXPECT_EQ(again.State(), ZT_SAVE_LOCK::STATE::Held) << "held on by the program started, or by the closed lock";
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(fs::exists(folder / ZT_SAVE_LOCK_NAME)) << "a lock file is never removed";
}

// Anything but a regular file at the lock's name is refused at once: a link is not followed (its
// target is neither made nor locked), a FIFO not waited on. A save folder that cannot be made
// fails too. Each failure names the step.
TEST(SaveLock, ALockFileThatIsNoFileIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& folder)> make;
        std::string error; // after the lock file's path, or the folder's
    };
    const Case cases[] = {
        {"a link to a file",
         [](const fs::path& folder) {
             std::ofstream("target") << "a file elsewhere";
             fs::create_symlink(fs::absolute("target"), folder / ZT_SAVE_LOCK_NAME);
         },
         ": a link stands there, and is not followed"},
        {"a link to nothing",
         [](const fs::path& folder) { fs::create_symlink(fs::absolute("nothing"), folder / ZT_SAVE_LOCK_NAME); },
         ": a link stands there, and is not followed"},
        {"a FIFO", [](const fs::path& folder) { ASSERT_EQ(mkfifo((folder / ZT_SAVE_LOCK_NAME).c_str(), 0600), 0); },
         ": not a regular file"},
        {"a folder", [](const fs::path& folder) { fs::create_directory(folder / ZT_SAVE_LOCK_NAME); },
         ": Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = "savedata";
        fs::remove_all(folder);
        fs::remove_all("target");
        fs::create_directories(folder);
        c.make(folder);
        // A lock that waited on the FIFO for a writer would hold the test: it is let go.
        struct Seen {
            ZT_SAVE_LOCK::STATE state{};
            std::string error;
        } seen;
        EXPECT_TRUE(hvn::test::ReturnsWithoutAWriter(
            folder / ZT_SAVE_LOCK_NAME,
            [&] {
                const ZT_SAVE_LOCK lock(folder);
                return Seen{lock.State(), lock.Error()};
            },
            seen))
            << "the lock waited for a writer";
        EXPECT_EQ(seen.state, ZT_SAVE_LOCK::STATE::Failed);
        EXPECT_EQ(seen.error, "open " + (folder / ZT_SAVE_LOCK_NAME).string() + c.error);
        EXPECT_FALSE(fs::exists("nothing"));
    }
    std::ofstream("blocked") << "a file where the folder should be";
    const ZT_SAVE_LOCK lock(fs::path("blocked") / "savedata");
    EXPECT_EQ(lock.State(), ZT_SAVE_LOCK::STATE::Failed);
    EXPECT_EQ(lock.Error(), "blocked is not a folder");
}

} // namespace zt_save_lock_test
