// The save folder's rule for replays over time and at its bounds: what the saves kept aside list is
// known, or a replay takes only a name no file has; a name this run wrote is its own only while the
// file there is the one it wrote; the temporaries a cut save left go at the next start.
#include "shell/save_folder/zt_save_folder.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "QD/compressed_file.hpp"
#include "QD/qd_hash.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_project.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/save_folder/zt_listed_replays.hpp"
#include "shell/save_folder/zt_replay_name.hpp"
#include "shell/save_folder/zt_save_lock.hpp"
#include "shell/save_folder/zt_stale_temporaries.hpp"
#include "shell/zt_replay_folder.hpp"
#include "shell/zt_score.hpp"
#include "shell/zt_shell_host.hpp"
#include "shell/zt_trace.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/shell/unprivileged.hpp"
#include "tests/support/death_test_deadline.hpp"
#include "tests/support/folder_swap.hpp"
#include "tests/support/scoped_memory_limit.hpp"

namespace zt_save_folder_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

bool Logged(const std::vector<std::string>& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// A save of the game title whose rankings (type 0) list the replays numbers, written to path;
// padding bytes more in its tree, and stored plain (not compressed) when asked.
void WriteSave(const fs::path& path, const std::string& title, const std::vector<std::int32_t>& numbers,
               std::int32_t padding = 0, bool plain = false) {
    QD_PROJECT project;
    project.TITLE = title;
    ZT_PLAYER_SETTINGS settings;
    ZT_GLOBAL_FLAGS flags{};
    ZT_SCORE store(project, settings, flags);
    std::int32_t score = 90000;
    for (const std::int32_t number : numbers) {
        ZT_SCORE_ENTRY entry;
        entry.SCORE = score--;
        entry.REPLAY = number;
        std::int32_t position = -1;
        ASSERT_TRUE(store.Insert(0, entry, position));
    }
    QD_NODE root;
    store.Write(root);
    if (padding > 0) {
        const std::vector<std::uint8_t> pad(static_cast<std::size_t>(padding), 0x5a);
        root.WriteArray("PADDING", pad.data(), padding);
    }
    const std::vector<std::uint8_t> image = ZT_SerializeTree(root);
    if (plain) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                    static_cast<std::streamsize>(image.size()));
    } else {
        ASSERT_TRUE(WriteCompressedFile(path, image.data(), image.size()));
    }
}

// Rewrites a plain save in place (the same inode and size) so that it lists `numbers` instead.
void RewriteSaveInPlace(const fs::path& path, const std::string& title, const std::vector<std::int32_t>& numbers) {
    const fs::path other = path.parent_path() / "other";
    WriteSave(other, title, numbers, 0, true);
    ASSERT_EQ(fs::file_size(other), fs::file_size(path));
    const std::string bytes = FileBytes(other);
    fs::remove(other);
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << bytes;
}

// One game's run with the save folder folder: its store, recorder and host.
struct Game {
    QD_PROJECT project;
    ZT_PLAYER_SETTINGS settings;
    ZT_TRACE trace;
    ZT_SCORE score{project, settings, trace.Flags()};
    ZT_SHELL_HOST host{project, trace, score};

    Game(const std::string& title, const fs::path& folder) {
        project.TITLE = title;
        project.SAVEFOLDER = folder.string();
        // A busy machine's clock never decides a case: the time bound has a case of its own.
        score.Folder().SetKeptSavesBounds(Untimed());
    }
    static ZT_KEPT_SAVES_BOUNDS Untimed() {
        ZT_KEPT_SAVES_BOUNDS bounds;
        bounds.time = std::chrono::hours(1);
        return bounds;
    }
    fs::path Replay(std::int32_t number) const { return ZT_TRACE::ReplayPath(project, number, 0); }
    // A run of value ranked in table 0, its replay written: the number its row names.
    std::int32_t RankAndSave(std::int32_t value) {
        ZT_RUN_RESULT run;
        run.score = value;
        std::int32_t position = -1;
        EXPECT_TRUE(host.ScoreInsert(0, run, position));
        host.TraceReplaySave(run.replay, run.playerType);
        EXPECT_FALSE(host.TakeSaveFailure());
        ZT_RANKED_REPLAY entry;
        EXPECT_TRUE(host.ScoreReplayOf(0, position, entry));
        return entry.replay;
    }
    // A run that brings its own replay number (as a replayed run does), its replay written: whether
    // its row still names it.
    bool RankOwnAndSave(std::int32_t value, std::int32_t number) {
        ZT_SCORE_ENTRY entry;
        entry.SCORE = value;
        entry.REPLAY = number;
        std::int32_t position = -1;
        EXPECT_TRUE(score.Insert(0, entry, position));
        host.TraceReplaySave(number, 0);
        EXPECT_FALSE(host.TakeSaveFailure()) << "refused on purpose, not failed";
        ZT_RANKED_REPLAY row;
        EXPECT_TRUE(host.ScoreReplayOf(0, position, row));
        return row.replay == number;
    }
};

struct SaveFolderFixture : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        folder = fs::path(std::string("zt_save_folder_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    fs::path Kept(const std::string& title, std::int32_t n = 0) const {
        return ZT_KeptSavePath(folder / ZT_SCORE_FILE_NAME, QD_NameHash(title), n);
    }
};

// The ways the kept saves' listing is left partial, and the bounds that leave it whole.
struct PartialCase {
    const char* name;
    std::function<void(ZT_KEPT_SAVES_BOUNDS&)> bound; // the bounds of the load
    bool link = false;                                // the kept save is a stranger's link
    // The ledger's room at the load, from the kept save's file size, when set.
    std::function<std::int64_t(std::int64_t)> memoryRoom;
    const char* why = nullptr;                        // the log's reason; null: the listing is whole
};

void PrintTo(const PartialCase& c, std::ostream* out) { *out << c.name; }

struct PartialListing : SaveFolderFixture, ::testing::WithParamInterface<PartialCase> {};

// Another game's kept save lists replays 0 (its file there) and 2 (gone); replay 1 is a stray file
// no save lists. Whole, the listing lets a run take number 1 over the stray file. Partial, every
// file there may be a replay an unread save lists: the run takes number 2, the first name no file
// has, and nothing there is written over, not even by a run that brings number 0 or 1.
TEST_P(PartialListing, AReplayTakesOnlyANameNoFileHas) {
    const PartialCase& c = GetParam();
    hvn::test::LogCapture log;
    const fs::path other = c.link ? folder / "elsewhere" : Kept("Another Game");
    WriteSave(other, "Another Game", {0, 2});
    if (c.link) {
        fs::create_symlink(fs::absolute(other), Kept("Another Game"));
    }
    Game game("Test Game", folder);
    WriteText(game.Replay(0), "the other game's");
    WriteText(game.Replay(1), "stray");
    ZT_KEPT_SAVES_BOUNDS bounds = Game::Untimed();
    if (c.bound) {
        c.bound(bounds);
    }
    game.score.Folder().SetKeptSavesBounds(bounds);
    std::optional<hvn::test::ScopedMemoryLimit> limit;
    if (c.memoryRoom) {
        const auto size = static_cast<std::int64_t>(fs::file_size(other));
        limit.emplace(hvn::test::ScopedMemoryLimit::Room(c.memoryRoom(size)));
    }
    // Held through the rankings too: each reads the folder again (ZT_SAVE_FOLDER::Refresh).
    game.host.ScoreLoad();
    const bool whole = c.why == nullptr;
    EXPECT_EQ(game.score.Folder().ListsAll(), whole);
    const std::vector<std::string> lines = log.take();
    if (!whole) {
        EXPECT_TRUE(Logged(lines, "the saves kept aside are not all read (") && Logged(lines, c.why))
            << "no line says why the listing is partial";
    }
    EXPECT_EQ(game.RankAndSave(5000), whole ? 1 : 2);
    EXPECT_EQ(FileBytes(game.Replay(0)), "the other game's");
    EXPECT_EQ(FileBytes(game.Replay(1)) == "stray", !whole);
    EXPECT_FALSE(game.RankOwnAndSave(4000, 0)) << "written over the other game's replay";
    EXPECT_EQ(FileBytes(game.Replay(0)), "the other game's");
    if (!whole) {
        EXPECT_FALSE(game.RankOwnAndSave(3000, 1)) << "written over a file an unread save may list";
        EXPECT_EQ(FileBytes(game.Replay(1)), "stray");
    }
}

INSTANTIATE_TEST_SUITE_P(
    SaveFolder, PartialListing,
    ::testing::Values(
        PartialCase{"whole", nullptr, false, {}, nullptr},
        PartialCase{"entries", [](ZT_KEPT_SAVES_BOUNDS& b) { b.entries = 0; }, false, {}, "the folder holds more than 0 entries"},
        PartialCase{"bytes", [](ZT_KEPT_SAVES_BOUNDS& b) { b.bytes = 1 << 20; }, false, {}, "their bytes pass 1 MiB"},
        PartialCase{"time",
                    [](ZT_KEPT_SAVES_BOUNDS& b) {
                        // Each look at the clock finds a second gone.
                        b.time = 500ms;
                        b.clock = [now = std::chrono::steady_clock::time_point{}]() mutable { return now += 1s; };
                    },
                    false, {}, "reading them took longer than 500 ms"},
        PartialCase{"replays", [](ZT_KEPT_SAVES_BOUNDS& b) { b.replays = 1; }, false, {}, "they list more than 1 replays"},
        // No room for the read's buffers; room for them (the file twice, the most content), none for the list.
        PartialCase{"memory_read", nullptr, false, [](std::int64_t) { return std::int64_t{0}; }, "reading them is past its limit"},
        PartialCase{"memory_list", nullptr, false,
                    [](std::int64_t size) { return 2 * size + std::int64_t{ZT_SCORE_MAX_CONTENT}; },
                    "the replays they list are past its limit"},
        PartialCase{"a_link", nullptr, true, {}, "is a link, which is not followed"}),
    [](const ::testing::TestParamInfo<PartialCase>& info) { return std::string(info.param.name); });

// A save this run keeps aside (at the load, or when a save finds it in score.bin's way) is listed
// from then on, whatever a later read of the folder finds: here a read bounded to nothing. Its
// replay 1 is gone, so only the note tells that the name is that save's.
TEST_F(SaveFolderFixture, ASaveKeptAsideStaysListedWhateverALaterReadFinds) {
    for (const bool midRun : {false, true}) {
        SCOPED_TRACE(midRun ? "kept by a save" : "kept by the load");
        fs::remove_all(folder);
        fs::create_directories(folder);
        Game game("Test Game", folder);
        ZT_KEPT_SAVES_BOUNDS nothing;
        nothing.entries = 0;
        game.score.Folder().SetKeptSavesBounds(nothing);
        const fs::path score = folder / ZT_SCORE_FILE_NAME;
        if (!midRun) {
            WriteSave(score, "Another Game", {0, 1});
        }
        game.host.ScoreLoad();
        if (midRun) {
            WriteSave(score, "Another Game", {0, 1});
            game.host.ScoreSave();
            ASSERT_FALSE(game.host.TakeSaveFailure());
            ASSERT_TRUE(fs::exists(Kept("Another Game")));
            game.score.DebugLoad(); // a later load takes this game's save back, and reads nothing
        }
        WriteText(game.Replay(0), "the other game's");
        EXPECT_FALSE(game.score.Folder().ListsAll());
        EXPECT_TRUE(game.score.Folder().Lists({0, 1})) << "the kept save's note was dropped";
        EXPECT_EQ(game.RankAndSave(5000), 2);
        EXPECT_FALSE(fs::exists(game.Replay(1))) << "a replay the kept save lists was written";
        EXPECT_FALSE(game.RankOwnAndSave(4000, 1));
        EXPECT_FALSE(fs::exists(game.Replay(1)));
    }
}

// A fresh ranking's replay refused at its write, since a save kept aside put there after the number
// was taken lists that name: the other game's replay stays unwritten, the row offers none, and the
// run's replay is a failed save, said so.
TEST_F(SaveFolderFixture, AFreshReplayAKeptSaveComesToListIsAFailedSave) {
    Game game("Test Game", folder);
    game.host.ScoreLoad();
    ZT_RUN_RESULT run;
    run.score = 5000;
    std::int32_t position = -1;
    ASSERT_TRUE(game.host.ScoreInsert(0, run, position));
    ASSERT_EQ(run.replay, 0);
    WriteSave(Kept("Another Game"), "Another Game", {0});
    hvn::test::LogCapture log;
    game.host.TraceReplaySave(run.replay, run.playerType);
    EXPECT_TRUE(Logged(log.take(), "not saved, a save kept aside in the save folder lists a replay of that name"));
    EXPECT_FALSE(fs::exists(game.Replay(0)));
    EXPECT_TRUE(game.host.TakeSaveFailure()) << "a fresh replay not saved was told as saved";
    ZT_RANKED_REPLAY row;
    ASSERT_TRUE(game.host.ScoreReplayOf(0, position, row));
    EXPECT_EQ(row.replay, -1);
}

// A score.bin that is a link (a user's synced save, or a stranger's link to a user's file) is never
// followed: neither read nor kept aside nor saved over, and what it may list is guarded as an
// unreadable save's is (fresh replays take only names no file has).
TEST_F(SaveFolderFixture, ALinkedScoreBinIsNeitherFollowedNorSavedOver) {
    const fs::path target = fs::absolute(folder / "synced.bin");
    WriteSave(target, "Another Game", {0, 1});
    const std::string synced = FileBytes(target);
    fs::create_symlink(target, folder / ZT_SCORE_FILE_NAME);
    Game game("Test Game", folder);
    WriteText(game.Replay(0), "the other game's");
    game.host.ScoreLoad();
    EXPECT_TRUE(fs::is_symlink(folder / ZT_SCORE_FILE_NAME));
    EXPECT_FALSE(fs::exists(Kept("Another Game")));
    EXPECT_EQ(game.RankAndSave(5000), 1);
    EXPECT_FALSE(game.RankOwnAndSave(4000, 0)) << "written over a file the linked save may list";
    game.host.ScoreSave();
    EXPECT_TRUE(game.host.TakeSaveFailure()) << "a save over the link was told as saved";
    EXPECT_TRUE(fs::is_symlink(folder / ZT_SCORE_FILE_NAME));
    EXPECT_EQ(FileBytes(folder / "replay0000.bin"), "the other game's");
    EXPECT_TRUE(FileBytes(target) == synced) << "the linked file was written";
}

// A name this run wrote is its own only while the file there is still the one it wrote: a file
// put there since (renamed over it, or the file rewritten in place) is kept, and a fresh ranking
// does not take that number either.
TEST_F(SaveFolderFixture, ANameThisRunWroteIsItsOwnWhileItsFileIsThere) {
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "rewritten in place" : "renamed over it");
        fs::remove_all(folder);
        fs::create_directories(folder);
        Game game("Test Game", folder);
        game.host.ScoreLoad();
        ASSERT_TRUE(game.score.Folder().ListsAll());
        ASSERT_EQ(game.RankAndSave(5000), 0);
        EXPECT_TRUE(game.RankOwnAndSave(5000, 0)) << "its own file, unchanged, is rewritten";
        if (inPlace) {
            std::ofstream(game.Replay(0), std::ios::binary | std::ios::app) << "theirs";
        } else {
            WriteText(folder / "made", "theirs");
            fs::rename(folder / "made", game.Replay(0));
        }
        const std::string theirs = FileBytes(game.Replay(0));
        EXPECT_FALSE(game.RankOwnAndSave(5000, 0)) << "written over the file put there since";
        EXPECT_EQ(FileBytes(game.Replay(0)), theirs);
        // Numbers drop out of the table only at 100 entries: asked of the folder itself.
        EXPECT_FALSE(game.score.Folder().MayNumber({0, 0}, game.Replay(0), false));
        fs::remove(game.Replay(0));
        EXPECT_TRUE(game.score.Folder().MayNumber({0, 0}, game.Replay(0), false)) << "gone: free again";
    }
}

// The listing's reads are bounded in bytes, not only in count and size: hard links make many
// saves of 1 MiB out of one file. Within the bound every one is read; past it the rest are not.
TEST_F(SaveFolderFixture, HardLinksOfALargeKeptSaveCountTheirBytesEach) {
    hvn::test::LogCapture log;
    const fs::path first = Kept("Another Game");
    // Just under what a kept save may hold (ZT_SCORE_MAX_CONTENT), stored plain: its file's bytes
    // and its content each.
    WriteSave(first, "Another Game", {0}, 900'000, true);
    ASSERT_GT(fs::file_size(first), 960'000u);
    ASSERT_LT(fs::file_size(first), ZT_SCORE_MAX_CONTENT);
    std::int32_t links = 1;
    for (const auto& [count, whole] : {std::pair{20, true}, std::pair{40, false}}) {
        SCOPED_TRACE(std::to_string(count) + " names");
        for (; links < count; ++links) {
            fs::create_hard_link(first, Kept("Another Game", links));
        }
        Game game("Test Game", folder);
        game.host.ScoreLoad();
        EXPECT_TRUE(game.score.Folder().Lists({0, 0}));
        EXPECT_EQ(game.score.Folder().ListsAll(), whole);
        EXPECT_EQ(Logged(log.take(), "(their bytes pass 64 MiB)"), !whole);
    }
}

// The listing holds 8 bytes a replay, repeats dropped, charged to the memory ledger while held;
// a player type and a number are one key whatever their signs.
TEST(ListedReplays, HoldsEachReplayOnceInEightBytesCharged) {
    const std::int64_t before = hvn::MemoryLedger::Process().held();
    {
        ZT_LISTED_REPLAYS listed;
        std::vector<ZT_REPLAY_KEY> keys;
        for (std::int32_t n = 0; n < 1000; ++n) {
            keys.push_back({n % 3 - 1, n * 7919 - 3'000'000});
        }
        ASSERT_TRUE(listed.Add(keys));
        ASSERT_TRUE(listed.Add(keys)); // a hard link's second read
        listed.Compact();
        EXPECT_EQ(listed.Size(), 1000u);
        for (const ZT_REPLAY_KEY& key : keys) {
            ASSERT_TRUE(listed.Contains(key)) << key.playerType << " " << key.number;
            ASSERT_FALSE(listed.Contains({key.playerType + 3, key.number}));
            ASSERT_FALSE(listed.Contains({key.playerType, key.number + 1}));
        }
        EXPECT_GE(listed.ChargedBytes(), 2000 * 8);
        EXPECT_LE(listed.ChargedBytes(), 4000 * 8);
        EXPECT_EQ(hvn::MemoryLedger::Process().held() - before, listed.ChargedBytes());
        hvn::test::ScopedMemoryLimit full(hvn::test::ScopedMemoryLimit::Room(0));
        const std::vector<ZT_REPLAY_KEY> more(5000, ZT_REPLAY_KEY{0, 1});
        EXPECT_FALSE(listed.Add(more)) << "past the limit";
        EXPECT_EQ(listed.Size(), 1000u);
        EXPECT_TRUE(listed.Add(more, true)) << "a note is taken whatever the limit";
    }
    EXPECT_EQ(hvn::MemoryLedger::Process().held(), before);
}

// The temporaries saves cut short left are removed by the holder of the folder's lock, and only
// they: score.bin's and the replays', regular files, never a link of such a name nor what it names.
TEST_F(SaveFolderFixture, TheLocksHolderRemovesTheTemporariesCutSavesLeft) {
    const std::vector<std::string> stale = {"score.bin.part-4242-0", "replay0003.bin.part-1-17",
                                            "replay02_0000000123.bin.part-99999-3", "replay-100.bin.part-7-7"};
    const std::vector<std::string> kept = {"score.bin",          "score.bin.lock",      "score.bin.part-",
                                           "score.bin.part-1",   "score.bin.part-1-",   "score.bin.part-x-1",
                                           "score.bin.part-1-2.bak", "other.bin.part-1-1", "replay.bin.part-1-1",
                                           "replayAB.bin.part-1-1",  "score.bin.game-00000000.part-1-1",
                                           "score.bin.bad"};
    for (const std::string& name : stale) {
        EXPECT_TRUE(ZT_IsSaveTemporaryName(name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_FALSE(ZT_IsSaveTemporaryName(name)) << name;
    }
    const auto make = [&] {
        for (const std::string& name : stale) WriteText(folder / name, "half");
        for (const std::string& name : kept) WriteText(folder / name, "keep");
        WriteText(folder / "target", "a link's");
        fs::create_symlink(fs::absolute(folder / "target"), folder / "score.bin.part-5-5");
        fs::create_directory(folder / "replay0000.bin.part-6-6");
    };
    make();
    {
        // Another player holds the lock: nothing of its folder is touched.
        ZT_SAVE_LOCK holder(folder);
        ASSERT_EQ(holder.State(), ZT_SAVE_LOCK::STATE::Held);
        ZT_SAVE_FOLDER second;
        second.HoldLock(std::make_unique<ZT_SAVE_LOCK>(folder));
        ASSERT_TRUE(second.Unlocked());
        for (const std::string& name : stale) EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
    hvn::test::LogCapture log;
    ZT_SAVE_FOLDER saves;
    saves.HoldLock(std::make_unique<ZT_SAVE_LOCK>(folder));
    ASSERT_FALSE(saves.Unlocked());
    for (const std::string& name : stale) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder / name))) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_EQ(FileBytes(folder / name), "keep") << name;
    }
    EXPECT_TRUE(fs::is_symlink(folder / "score.bin.part-5-5"));
    EXPECT_EQ(FileBytes(folder / "target"), "a link's");
    EXPECT_TRUE(fs::is_directory(folder / "replay0000.bin.part-6-6"));
    EXPECT_TRUE(Logged(log.take(), (folder / "score.bin.part-4242-0").string() + ": a temporary a save cut short left, removed"));
}

// How another game's save is found beside this game's while it plays.
struct ReturnCase {
    const char* name;
    bool atLoad;       // there when the game loads (else put back after the load, before the ranking)
    bool asScoreBin;   // at score.bin itself (else under its kept name)
    bool upperCase;    // its kept name in capitals, as a case-insensitive folder's lookup finds it
};

void PrintTo(const ReturnCase& c, std::ostream* out) { *out << c.name; }

struct ReturningSave : SaveFolderFixture, ::testing::WithParamInterface<ReturnCase> {};

// Another game's save lists replay 0, whose file is there. However it stands in the folder (put
// back during the run, at score.bin or under its kept name, or kept in capitals), this game's
// ranking takes number 1, and the other game's replay and save stay whole; a save put back at
// score.bin is kept aside by this game's next save.
TEST_P(ReturningSave, ItsReplaysAreNotWrittenOver) {
    const ReturnCase& c = GetParam();
    const fs::path away = folder / "away.bin";
    WriteSave(away, "Another Game", {0});
    std::string name = Kept("Another Game").filename().string();
    if (c.upperCase) {
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    }
    const fs::path back = c.asScoreBin ? folder / ZT_SCORE_FILE_NAME : folder / name;
    Game game("Test Game", folder);
    WriteText(game.Replay(0), "the other game's");
    if (c.atLoad) {
        fs::rename(away, back);
    }
    game.host.ScoreLoad();
    if (!c.atLoad) {
        fs::rename(away, back);
    }
    EXPECT_EQ(game.RankAndSave(5000), 1);
    EXPECT_EQ(FileBytes(game.Replay(0)), "the other game's");
    EXPECT_FALSE(game.RankOwnAndSave(4000, 0)) << "written over the other game's replay";
    EXPECT_EQ(FileBytes(game.Replay(0)), "the other game's");
    game.host.ScoreSave();
    EXPECT_FALSE(game.host.TakeSaveFailure());
    const fs::path kept = c.asScoreBin ? Kept("Another Game") : back;
    const auto tree = ZT_LoadTree(kept, ZT_SCORE_MAX_CONTENT, "test");
    ASSERT_NE(tree, nullptr) << "the other game's save is gone from " << kept;
    EXPECT_EQ(ZT_SavedReplays(tree->root), (std::vector<ZT_REPLAY_KEY>{{0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(SaveFolder, ReturningSave,
                         ::testing::Values(ReturnCase{"kept_save_put_back", false, false, false},
                                           ReturnCase{"score_bin_put_back", false, true, false},
                                           ReturnCase{"kept_in_capitals", true, false, true},
                                           ReturnCase{"kept_in_capitals_put_back", false, false, true}),
                         [](const ::testing::TestParamInfo<ReturnCase>& info) { return std::string(info.param.name); });

// What a stranger leaves at replay 0's name, which no write can replace.
struct OddEntry {
    const char* name;
    std::function<void(const fs::path& at, const fs::path& folder)> make;
};

void PrintTo(const OddEntry& c, std::ostream* out) { *out << c.name; }

struct ReplayNameHoldsNoFile : SaveFolderFixture, ::testing::WithParamInterface<OddEntry> {};

// The ranking passes over the name and takes number 1: its replay is written, no save fails, and
// what stands at the name is left as it was.
TEST_P(ReplayNameHoldsNoFile, TheRankingPassesItOver) {
    Game game("Test Game", folder);
    GetParam().make(game.Replay(0), folder);
    const fs::file_type before = fs::symlink_status(game.Replay(0)).type();
    game.host.ScoreLoad();
    ASSERT_TRUE(game.score.Folder().ListsAll());
    EXPECT_EQ(game.RankAndSave(5000), 1);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(game.Replay(1))));
    EXPECT_EQ(fs::symlink_status(game.Replay(0)).type(), before);
    EXPECT_FALSE(game.score.Folder().MayNumber({0, 0}, game.Replay(0), false));
    // A run that brings number 0 is refused, not failed.
    EXPECT_FALSE(game.RankOwnAndSave(4000, 0));
    EXPECT_EQ(fs::symlink_status(game.Replay(0)).type(), before);
}

INSTANTIATE_TEST_SUITE_P(
    SaveFolder, ReplayNameHoldsNoFile,
    ::testing::Values(OddEntry{"folder", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
                      OddEntry{"fifo", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); }},
                      OddEntry{"link_to_a_fifo",
                               [](const fs::path& at, const fs::path& folder) {
                                   ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
                                   fs::create_symlink(fs::absolute(folder / "fifo"), at);
                               }},
                      OddEntry{"link_to_dev_zero", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); }}),
    [](const ::testing::TestParamInfo<OddEntry>& info) { return std::string(info.param.name); });

// The listing is searched for a fresh number: past 100,000 numbers listed in a row it finds the
// first free one, and numbers of one player type leave the other types' free. A ranking beside 100
// kept saves, each listing its own run of numbers, takes the first number none lists.
TEST_F(SaveFolderFixture, AFreshNumberIsTheFirstPastTheListing) {
    ZT_LISTED_REPLAYS listed;
    std::vector<ZT_REPLAY_KEY> keys;
    for (std::int32_t n = 0; n < 100'000; ++n) keys.push_back({0, n});
    keys.push_back({1, 5});
    ASSERT_TRUE(listed.Add(keys));
    listed.Compact();
    EXPECT_EQ(listed.NextFree(0, 0), 100'000);
    EXPECT_EQ(listed.NextFree(0, 100'001), 100'001);
    EXPECT_EQ(listed.NextFree(1, 0), 0);
    EXPECT_EQ(listed.NextFree(1, 5), 6);
    EXPECT_EQ(listed.NextFree(2, 0), 0);
    for (std::int32_t save = 0; save < 100; ++save) {
        std::vector<std::int32_t> numbers;
        for (std::int32_t k = 0; k < 100; ++k) numbers.push_back(save * 1000 + k);
        WriteSave(Kept("Another Game", save), "Another Game", numbers);
    }
    Game game("Test Game", folder);
    game.host.ScoreLoad();
    ASSERT_TRUE(game.score.Folder().ListsAll());
    // Saves 0-99 list k * 1000 + 0..99: the first free number is 100.
    EXPECT_EQ(game.RankAndSave(5000), 100);
    EXPECT_EQ(game.RankAndSave(6000), 101);
}

// A dangling link among the kept saves keeps the listing partial for good. Once the table is
// full, each ranking takes the replay file of the row that dropped out, this run's or one its save
// listed when the run began: the game's replay files stay one a row, run after run.
TEST_F(SaveFolderFixture, APartialListingAddsNoFileOnceTheTableIsFull) {
    fs::create_symlink(fs::absolute(folder / "nothing"), Kept("Another Game"));
    const auto replayFiles = [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            count += entry.path().filename().string().starts_with("replay") ? 1 : 0;
        }
        return count;
    };
    std::int32_t value = 1000;
    for (const std::int32_t rankings : {110, 15, 15}) {
        SCOPED_TRACE(std::to_string(rankings) + " rankings");
        Game game("Test Game", folder);
        game.host.ScoreLoad();
        ASSERT_FALSE(game.score.Folder().ListsAll());
        for (std::int32_t i = 0; i < rankings; ++i) {
            EXPECT_GE(game.RankAndSave(value += 10), 0);
        }
        game.host.ScoreSave();
        ASSERT_FALSE(game.host.TakeSaveFailure());
        EXPECT_EQ(replayFiles(), 100u);
    }
}

// 20,000 damaged files under kept saves' names (80 KB of a stranger's folder): ten are named,
// the rest counted in one line; a read of the folder again names none of them twice.
TEST_F(SaveFolderFixture, DamagedKeptSavesAreNamedTenAtATime) {
    for (std::uint32_t i = 0; i < 20'000; ++i) {
        WriteText(ZT_KeptSavePath(folder / ZT_SCORE_FILE_NAME, i), "damn");
    }
    hvn::test::LogCapture log;
    Game game("Test Game", folder);
    game.host.ScoreLoad();
    EXPECT_TRUE(game.score.Folder().ListsAll());
    const auto damagedLines = [](const std::vector<std::string>& lines) {
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.find("damaged") != std::string::npos; });
    };
    const std::vector<std::string> lines = log.take();
    EXPECT_EQ(damagedLines(lines), 11) << "ten named and one count";
    EXPECT_TRUE(Logged(lines, ": 19990 more damaged files among the saves kept aside, not named"));
    WriteText(folder / "new", "a change of the folder");
    EXPECT_EQ(game.RankAndSave(5000), 0);
    EXPECT_EQ(damagedLines(log.take()), 0);
}

// The time bound is looked at for every entry, not only at kept saves: a folder of 1,000 other
// names, each look at the clock a millisecond on, passes a bound of 100 ms.
TEST_F(SaveFolderFixture, TheTimeBoundIsLookedAtForEveryEntry) {
    for (std::int32_t i = 0; i < 1000; ++i) {
        WriteText(folder / ("filler" + std::to_string(i)), "");
    }
    hvn::test::LogCapture log;
    Game game("Test Game", folder);
    ZT_KEPT_SAVES_BOUNDS bounds;
    bounds.time = 100ms;
    bounds.clock = [now = std::chrono::steady_clock::time_point{}]() mutable { return now += 1ms; };
    game.score.Folder().SetKeptSavesBounds(bounds);
    game.host.ScoreLoad();
    EXPECT_FALSE(game.score.Folder().ListsAll());
    EXPECT_TRUE(Logged(log.take(), "reading them took longer than 100 ms"));
}

// As a user who cannot read a kept save (root reads every file): its replays are unknown, so the
// listing is partial and the ranking writes over no file there.
TEST_F(SaveFolderFixture, AKeptSaveThatCannotBeReadLeavesTheListingPartial) {
    WriteSave(Kept("Another Game"), "Another Game", {0});
    fs::permissions(Kept("Another Game"), fs::perms::none);
    fs::permissions(folder, fs::perms::all);
    WriteText(folder / "replay0000.bin", "the other game's");
    WriteText(folder / "replay0001.bin", "stray");
    fs::permissions(folder / "replay0000.bin", fs::perms::all);
    fs::permissions(folder / "replay0001.bin", fs::perms::all);
    EXPECT_EXIT(
        {
            hvn::test::EndChildAfter("a ranking beside a kept save that cannot be read");
            if (!test::DropRoot()) std::_Exit(10);
            if (std::ifstream(Kept("Another Game")).is_open()) std::_Exit(11); // still readable: no test
            Game game("Test Game", folder);
            game.host.ScoreLoad();
            if (game.score.Folder().ListsAll()) std::_Exit(12);
            std::_Exit(game.RankAndSave(5000) == 2 ? 0 : 13);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(FileBytes(folder / "replay0000.bin"), "the other game's");
    EXPECT_EQ(FileBytes(folder / "replay0001.bin"), "stray");
}

// Another user's files at 4,200 replay names, none of them readable: each is passed over from the
// folder's one listing, with no look a name, and the replay is saved under the first number past
// them (once, a 4,097th look gave up and the replay was lost unsaid).
TEST_F(SaveFolderFixture, UnreadableFilesAtReplayNamesArePassedOverFromTheListing) {
    for (std::int32_t i = 0; i < 4200; ++i) {
        const fs::path path = folder / ZT_ReplayFileName({0, i});
        WriteText(path, "theirs");
        fs::permissions(path, fs::perms::none);
    }
    Game game("Test Game", folder);
    game.host.ScoreLoad();
    EXPECT_EQ(game.RankAndSave(5000), 4200);
    EXPECT_TRUE(fs::is_regular_file(game.Replay(4200)));
    fs::permissions(folder / ZT_ReplayFileName({0, 0}), fs::perms::owner_read);
    EXPECT_EQ(FileBytes(folder / ZT_ReplayFileName({0, 0})), "theirs");
}

// A folder whose every look takes long (a network mount): past the read's time bound the names are
// still listed, not looked at, so the replay takes a number no file has and is saved. The clock
// moves 10 ms a look, 5,000 files at replay names lie there.
TEST_F(SaveFolderFixture, ASlowFolderStillGivesTheReplayAFreeName) {
    for (std::int32_t i = 0; i < 5000; ++i) {
        WriteText(folder / ZT_ReplayFileName({0, i}), "theirs");
    }
    hvn::test::LogCapture log;
    Game game("Test Game", folder);
    ZT_KEPT_SAVES_BOUNDS bounds;
    bounds.time = 1s;
    std::int64_t looks = 0;
    bounds.clock = [&looks] { return std::chrono::steady_clock::time_point{} + 10ms * ++looks; };
    game.score.Folder().SetKeptSavesBounds(bounds);
    game.host.ScoreLoad();
    EXPECT_TRUE(Logged(log.take(), "reading them took longer than 1 s"));
    looks = 0;
    EXPECT_EQ(game.RankAndSave(5000), 5000);
    EXPECT_EQ(FileBytes(folder / ZT_ReplayFileName({0, 4999})), "theirs");
    EXPECT_LT(looks, 1000) << "the ranking looked at the clock for every name";
}

// A kept save rewritten in place after a read that had settled, keeping its size and modification
// time (a copy that keeps times, a sync tool): its change time moved, so it is read again and its
// new replays are listed.
TEST_F(SaveFolderFixture, AKeptSaveRewrittenInPlaceWithItsTimesKeptIsReadAgain) {
    const fs::path kept = Kept("Another Game");
    WriteSave(kept, "Another Game", {0}, 0, true);
    const auto settled = fs::file_time_type::clock::now() - 1h;
    fs::last_write_time(kept, settled);
    // The read settles only past the file system's clock's step after the file's change time,
    // which no call sets back.
    std::this_thread::sleep_for(2100ms);
    Game game("Test Game", folder);
    game.host.ScoreLoad();
    ASSERT_TRUE(game.score.Folder().Lists({0, 0}));
    ASSERT_FALSE(game.score.Folder().Lists({0, 7}));
    ASSERT_NO_FATAL_FAILURE(RewriteSaveInPlace(kept, "Another Game", {7}));
    fs::last_write_time(kept, settled);
    game.score.Folder().Refresh();
    EXPECT_TRUE(game.score.Folder().Lists({0, 7})) << "the rewritten save was not read again";
}

// A kept save rewritten in place within the second its read saw, at the same size, on a folder whose
// times are whole seconds (FAT, a FUSE or cloud mount: ctest runs this under a library that shows
// them so): the read was too close to its change to settle, so it is read again, and the replay
// it now lists is not written over.
TEST_F(SaveFolderFixture, AKeptSaveRewrittenWithinTheSecondItsReadSawIsReadAgain) {
    // Early in a second, so that the write, the read and the rewrite share it, with the read more
    // than a few milliseconds past its turn.
    const auto now = std::chrono::system_clock::now();
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(now) + 50ms);
    const fs::path kept = Kept("Another Game");
    WriteSave(kept, "Another Game", {0}, 0, true);
    Game game("Test Game", folder);
    WriteText(game.Replay(1), "the other game's");
    game.host.ScoreLoad();
    ASSERT_FALSE(game.score.Folder().Lists({0, 1}));
    ASSERT_NO_FATAL_FAILURE(RewriteSaveInPlace(kept, "Another Game", {1}));
    EXPECT_EQ(game.RankAndSave(5000), 2);
    EXPECT_EQ(FileBytes(game.Replay(1)), "the other game's") << "a replay the rewritten save lists was written over";
}

// A damaged score.bin beside 20,000 damaged files kept before: the oldest are removed within the
// bound, ten named and the rest counted, so the log holds a handful of lines, not 20,000.
TEST_F(SaveFolderFixture, TwentyThousandDamagedFilesMakeAFewLines) {
    for (std::int32_t i = 1; i <= 20'000; ++i) {
        WriteText(ZT_DamagedFilePath(folder / ZT_SCORE_FILE_NAME, i), "damn");
    }
    WriteText(folder / ZT_SCORE_FILE_NAME, "damaged");
    hvn::test::LogCapture log;
    Game game("Test Game", folder);
    game.host.ScoreLoad();
    const std::vector<std::string> lines = log.take();
    EXPECT_LE(lines.size(), 100u);
    EXPECT_TRUE(Logged(lines, "more old damaged files in "));
    EXPECT_EQ(FileBytes(ZT_DamagedFilePath(folder / ZT_SCORE_FILE_NAME, 20'001)), "damaged");
    // The removal has a second (a loaded machine may not remove 20,000 files in it): what it
    // leaves is said, and counted here.
    std::size_t leftForLater = 0;
    for (const std::string& line : lines) {
        if (const std::size_t at = line.find(" old damaged files in "); at != std::string::npos &&
                                                                        line.find("are left for a later start") != std::string::npos) {
            const std::size_t start = line.find_last_of(' ', at - 1) + 1;
            leftForLater = std::stoul(line.substr(start, at - start));
        }
    }
    std::size_t left = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        left += entry.path().filename().string().starts_with("score.bin.bad") ? 1 : 0;
    }
    EXPECT_EQ(left, static_cast<std::size_t>(ZT_KEPT_DAMAGED_FILES) + leftForLater);
}

// A folder outside the save folder holding the user's files, each "the user's", and a link to
// it beside the save folder; both removed however the test ends.
struct OutsideFolder {
    OutsideFolder(const fs::path& folder, std::initializer_list<const char*> files)
        : outside(fs::absolute(folder.string() + "_outside")), link(fs::absolute(folder.string() + "_link")) {
        Remove();
        fs::create_directories(outside);
        for (const char* name : files) WriteText(outside / name, "the user's");
        fs::create_symlink(outside, link);
    }
    ~OutsideFolder() { Remove(); }
    OutsideFolder(const OutsideFolder&) = delete;
    OutsideFolder& operator=(const OutsideFolder&) = delete;
    void Remove() const {
        std::error_code ignored;
        fs::remove(link, ignored);
        fs::remove_all(outside, ignored);
    }
    const fs::path outside;
    const fs::path link;
};

// The save folder exchanged for a link to a folder outside, again and again while the game ranks
// and saves (another user, a sync): everything goes to the folder the lock opened, and nothing
// outside is made, changed or removed.
TEST_F(SaveFolderFixture, AFolderSwappedForALinkWhileTheGamePlaysGetsNothingOutside) {
    const OutsideFolder away(folder, {ZT_SCORE_FILE_NAME, "score.bin.part-1-1"});
    const fs::path& outside = away.outside;
    const fs::path& link = away.link;
    const std::vector<std::string> before = {"score.bin", "score.bin.part-1-1"};
    {
        Game game("Test Game", folder);
        game.score.Folder().HoldLock(std::make_unique<ZT_SAVE_LOCK>(folder));
        game.host.ScoreLoad();
        const hvn::test::FolderSwap swap(folder, link);
        for (std::int32_t round = 0; round < 40; ++round) {
            ZT_RUN_RESULT run;
            run.score = 1000 + round;
            std::int32_t position = -1;
            game.host.ScoreInsert(0, run, position);
            game.host.TraceReplaySave(run.replay, run.playerType);
            game.host.ScoreSave();
        }
    }
    EXPECT_EQ(hvn::test::SortedNames(outside), before) << "something was made or removed outside";
    EXPECT_EQ(FileBytes(outside / ZT_SCORE_FILE_NAME), "the user's");
    EXPECT_TRUE(fs::is_regular_file(folder / ZT_SCORE_FILE_NAME));
}

// The Replay page on the save folder while its name is exchanged for a link to a folder outside:
// it lists, checks and plays the folder the game holds, never what the name now leads to.
TEST_F(SaveFolderFixture, TheReplayPageListsAndPlaysTheHeldFolderWhereverItsNameLeads) {
    const OutsideFolder away(folder, {"replay0000.bin", "theirs.bin"});
    const fs::path& outside = away.outside;
    const fs::path& link = away.link;
    Game game("Test Game", folder);
    game.score.Folder().HoldLock(std::make_unique<ZT_SAVE_LOCK>(folder));
    game.host.ScoreLoad();
    ASSERT_EQ(game.RankAndSave(5000), 0);
    ASSERT_EQ(::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE), 0);
    const fs::path home = ZT_ReplayHomeOf(folder);
    const hvn::FileSystem::SharedFolder held = game.host.HeldSaveFolderAt(home);
    ASSERT_NE(held, nullptr);
    std::vector<fs::path> listed;
    for (const ZT_REPLAY_ENTRY& entry : ZT_ListReplayFolderIn(*held, home)) listed.push_back(entry.path);
    EXPECT_EQ(listed, std::vector<fs::path>{home / "replay0000.bin"});
    EXPECT_TRUE(ZT_IsReplayFileIn(*held, "replay0000.bin"));
    EXPECT_TRUE(game.host.TraceReplayLoad(0, 0)) << "the ranking's replay was read through the link";
    game.project.userFile = (home / "replay0000.bin").string();
    std::int32_t playerType = -1;
    EXPECT_TRUE(game.host.TraceReplayFileLoad(playerType)) << "the chosen replay was read through the link";
    ASSERT_EQ(::renameat2(AT_FDCWD, link.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE), 0);
    EXPECT_EQ(FileBytes(outside / "replay0000.bin"), "the user's");
}

} // namespace zt_save_folder_test
