// The snapshot of score.bin that another thread writes when the game thread is stuck at an end
// signal: what it writes, and its order against the game thread's own saves.
#include "shell/save_folder/zt_save_snapshot.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QD/compressed_file.hpp"
#include "tests/support/thread_wait.hpp"

namespace zt_save_snapshot_test {

namespace fs = std::filesystem;
using FALLBACK = ZT_SAVE_SNAPSHOT::FALLBACK;
using OLD_FILE = ZT_SAVE_SNAPSHOT::OLD_FILE;

ZT_SAVE_SNAPSHOT::IMAGE Image(const std::string& text, OLD_FILE oldFile = OLD_FILE::Replaceable) {
    return {std::vector<std::uint8_t>(text.begin(), text.end()), "savedata", fs::path("savedata") / "score.bin",
            oldFile};
}

// The decoded content of the save file; "none" when there is no file, "unreadable" when it does
// not decode.
std::string Saved() {
    const fs::path path = fs::path("savedata") / "score.bin";
    if (!fs::exists(path)) return "none";
    const std::optional<QD_BYTES> bytes = ReadCompressedFile(path, 1 << 20);
    return bytes ? std::string(bytes->begin(), bytes->end()) : "unreadable";
}

// What the game thread did before the fallback, the fallback's result and what the file then
// holds. A save makes its image the snapshot; the shutdown's save (the first after Close) ends the
// fallback once it is written, and not before: the watch that runs the fallback may end the process
// before it comes, or while it is written; the same checks as a save (a file kept since the load,
// or not read yet, is not saved over).
TEST(SaveSnapshot, FallbackWritesTheLatestUnlessTheShutdownSaveIsWritten) {
    struct Case {
        const char* name;
        std::function<void(ZT_SAVE_SNAPSHOT&)> gameThread;
        FALLBACK result;
        const char* file;
    };
    const Case cases[] = {
        {"stored",
         [](ZT_SAVE_SNAPSHOT& s) {
             s.Store(Image("older"));
             s.Store(Image("newer"));
         },
         FALLBACK::Written, "newer"},
        {"saved after the last store",
         [](ZT_SAVE_SNAPSHOT& s) {
             s.Store(Image("stored"));
             ASSERT_TRUE(s.Save(Image("saved"), "test"));
         },
         FALLBACK::Written, "saved"},
        {"shutdown save to come",
         [](ZT_SAVE_SNAPSHOT& s) {
             s.Store(Image("stored"));
             s.Close();
         },
         FALLBACK::Written, "stored"},
        {"shutdown saved",
         [](ZT_SAVE_SNAPSHOT& s) {
             s.Store(Image("stored"));
             s.Close();
             ASSERT_TRUE(s.Save(Image("shutdown"), "test"));
         },
         FALLBACK::Skipped, "shutdown"},
        {"file kept since the load", [](ZT_SAVE_SNAPSHOT& s) { s.Store(Image("stored", OLD_FILE::Unreadable)); },
         FALLBACK::Failed, "none"},
        {"file not read yet", [](ZT_SAVE_SNAPSHOT& s) { s.Store(Image("stored", OLD_FILE::Unread)); },
         FALLBACK::Failed, "none"},
        {"nothing stored", [](ZT_SAVE_SNAPSHOT&) {}, FALLBACK::Failed, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("savedata");
        ZT_SAVE_SNAPSHOT snapshot;
        c.gameThread(snapshot);
        EXPECT_EQ(snapshot.WriteFallback(), c.result);
        EXPECT_EQ(Saved(), c.file);
    }
}

// Once the fallback has run, the process is ending: the game thread's save writes nothing more,
// not even the shutdown's own save begun after it (Close then changes nothing), and a second
// fallback nothing either.
TEST(SaveSnapshot, NothingIsWrittenAfterTheFallback) {
    for (const bool shutdown : {false, true}) {
        SCOPED_TRACE(shutdown ? "the shutdown's save" : "a save during play");
        fs::remove_all("savedata");
        ZT_SAVE_SNAPSHOT snapshot;
        snapshot.Store(Image("snapshot"));
        ASSERT_EQ(snapshot.WriteFallback(), FALLBACK::Written);
        if (shutdown) snapshot.Close();
        EXPECT_FALSE(snapshot.Save(Image("late save"), "test"));
        EXPECT_EQ(snapshot.WriteFallback(), FALLBACK::Skipped);
        EXPECT_EQ(Saved(), "snapshot");
    }
}

// A save the player asks for during play (the options window's) writes while play goes on, but
// never counts as the shutdown's save: after a save of its own, and once the shutdown has begun
// (when it only hands its image to the shutdown's save), the fallback still writes. After the
// shutdown's save it writes nothing, and after the fallback it fails as every save does.
TEST(SaveSnapshot, ASaveDuringPlayNeverStandsForTheShutdowns) {
    struct Case {
        const char* name;
        std::function<void(ZT_SAVE_SNAPSHOT&)> before;
        std::function<void(ZT_SAVE_SNAPSHOT&)> after;
        bool saved;
        const char* fileAfterSave;
        FALLBACK result;
        const char* file;
    };
    const auto none = [](ZT_SAVE_SNAPSHOT&) {};
    const auto close = [](ZT_SAVE_SNAPSHOT& s) { s.Close(); };
    const Case cases[] = {
        {"during play", none, none, true, "options", FALLBACK::Written, "options"},
        {"then the shutdown began", none, close, true, "options", FALLBACK::Written, "options"},
        {"after the shutdown began", close, none, true, "none", FALLBACK::Written, "options"},
        {"after the shutdown's save",
         [](ZT_SAVE_SNAPSHOT& s) {
             s.Close();
             ASSERT_TRUE(s.Save(Image("shutdown"), "test"));
         },
         none, true, "shutdown", FALLBACK::Skipped, "shutdown"},
        {"after the fallback",
         [](ZT_SAVE_SNAPSHOT& s) {
             s.Store(Image("snapshot"));
             ASSERT_EQ(s.WriteFallback(), FALLBACK::Written);
         },
         none, false, "snapshot", FALLBACK::Skipped, "snapshot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all("savedata");
        ZT_SAVE_SNAPSHOT snapshot;
        c.before(snapshot);
        EXPECT_EQ(snapshot.SaveDuringPlay(Image("options"), "test"), c.saved);
        EXPECT_EQ(Saved(), c.fileAfterSave);
        c.after(snapshot);
        EXPECT_EQ(snapshot.WriteFallback(), c.result);
        EXPECT_EQ(Saved(), c.file);
    }
}

// A save under way that does not end (the game thread held in it): the fallback does not wait for
// it, and writes what that save writes, never the older snapshot; also when the save is the
// shutdown's, which may never end either. The game thread's write is held until the fallback has
// returned, or for 30 s that only a fallback which waits ever reaches.
TEST(SaveSnapshot, FallbackDoesNotWaitForASaveUnderWay) {
    for (const bool shutdown : {false, true}) {
        SCOPED_TRACE(shutdown ? "the shutdown's save" : "a save during play");
        std::mutex mutex;
        std::condition_variable changed;
        bool inSave = false;
        bool fallbackDone = false;
        bool heldToTheEnd = false; // the save was still under way when the fallback returned
        std::vector<std::string> writes;
        ZT_SAVE_SNAPSHOT snapshot([&](const ZT_SAVE_SNAPSHOT::IMAGE& image, const std::string&, COMPRESSED_FILE_FLUSH) {
            std::unique_lock lock(mutex);
            writes.emplace_back(image.tree.begin(), image.tree.end());
            if (writes.size() == 1) {
                inSave = true;
                changed.notify_all();
                heldToTheEnd = changed.wait_for(lock, std::chrono::seconds(30), [&] { return fallbackDone; });
            }
            return true;
        });
        snapshot.Store(Image("older"));
        if (shutdown) snapshot.Close();
        bool saved = false;
        // Joined at the latest as the case ends: its write is held 30 s at most.
        hvn::test::TestThread game("the game thread's save", [&] { saved = snapshot.Save(Image("newer"), "test"); });
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(30), [&] { return inSave; }))
                << "the game thread's save did not begin its write within 30 s";
        }
        const FALLBACK result = snapshot.WriteFallback();
        {
            std::lock_guard lock(mutex);
            fallbackDone = true;
        }
        changed.notify_all();
        game.join();
        EXPECT_TRUE(heldToTheEnd) << "the fallback waited for the save under way";
        EXPECT_EQ(result, FALLBACK::Written);
        EXPECT_TRUE(saved);
        EXPECT_EQ(writes, (std::vector<std::string>{"newer", "newer"}));
    }
}

// The fallback alone leaves its write to the system, unflushed: the watch ends the process a second
// after the fallback begins, and a busy disk's flush can take longer, which would cut the save. The
// game thread's saves wait for the disk.
TEST(SaveSnapshot, OnlyTheFallbackDoesNotWaitForTheDisk) {
    std::vector<std::string> writes;
    ZT_SAVE_SNAPSHOT snapshot(
        [&](const ZT_SAVE_SNAPSHOT::IMAGE& image, const std::string&, COMPRESSED_FILE_FLUSH flush) {
            writes.push_back(std::string(image.tree.begin(), image.tree.end()) +
                             (flush == COMPRESSED_FILE_FLUSH::Flushed ? " flushed" : " unflushed"));
            return true;
        });
    ASSERT_TRUE(snapshot.SaveDuringPlay(Image("options"), "test"));
    ASSERT_TRUE(snapshot.Save(Image("saved"), "test"));
    snapshot.Store(Image("stored"));
    ASSERT_EQ(snapshot.WriteFallback(), FALLBACK::Written);
    EXPECT_EQ(writes, (std::vector<std::string>{"options flushed", "saved flushed", "stored unflushed"}));
}

// Two writes at once, as the shutdown's save and the fallback may be: whichever swaps its file in
// second replaces the first one's, which this run then knows, and keeps nothing aside.
TEST(SaveSnapshot, TwoWritesAtOnceKeepNothingAside) {
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove_all("savedata");
        ZT_SAVE_FOLDER folder;
        std::atomic<int> ready = 0;
        const auto write = [&](const std::string& text) {
            ++ready;
            while (ready < 2) {
            }
            return folder.WriteScore(Image(text), "test");
        };
        bool first = false;
        hvn::test::TestThread other("the other write", [&] { first = write("first"); });
        const bool second = write("second");
        other.join();
        EXPECT_TRUE(first);
        EXPECT_TRUE(second);
        std::vector<std::string> files;
        for (const fs::directory_entry& entry : fs::directory_iterator("savedata")) {
            files.push_back(entry.path().filename().string());
        }
        ASSERT_EQ(files, std::vector<std::string>{"score.bin"});
    }
}

} // namespace zt_save_snapshot_test
