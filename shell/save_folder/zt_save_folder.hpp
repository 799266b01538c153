#pragma once
// ZT_SAVE_FOLDER: everything the player writes in its save folder goes through one object, under
// one rule. It holds the folder's lock (ZT_SAVE_LOCK), what this run read and wrote at each name
// (ZT_FILE_STATE), and the saves it kept aside; it writes score.bin (WriteScore), the replays
// (WriteReplay) and the kept files (KeepSave, KeepReplacedSave; damaged ones through
// ZT_KeepDamagedFile). Every write is made only over what this run read or wrote at the name: what
// else stands there is kept aside first (score.bin) or left alone (a replay). Two games may share
// the folder (each game's save is score.bin in a folder its data names), so one game's save is kept
// as "score.bin.game-<HASH>" while the other plays, and its rankings still name replay files there:
// no replay that a save in the folder lists, kept ones included, is written over, and a game's fresh
// rankings number their replays past them (Lists). What the kept saves list is read within bounds
// (ZT_KEPT_SAVES_BOUNDS) and noted for each save this run keeps aside; when it is not all known
// (ListsAll), a replay is written only under a name no file has (MayNumber, WriteReplay).
//
// The object is the score store's (ZT_SCORE::Folder). Its writes and keeping may come from any
// thread: the end watch's last-resort save writes score.bin while the game thread may.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "QD/compressed_file.hpp"
#include "shell/save_folder/zt_kept_file.hpp"
#include "shell/save_folder/zt_known_file.hpp"
#include "shell/save_folder/zt_listed_replays.hpp"
#include "shell/save_folder/zt_save_lock.hpp"
#include "shell/zt_save_file.hpp"

// The version score.bin is written in; a tree of it names its game (HASH).
inline constexpr std::int32_t ZT_SCORE_VERSION = 3;
// The largest score.bin content read; the player's own image is under 100 KB.
inline constexpr std::size_t ZT_SCORE_MAX_CONTENT = std::size_t{1} << 20;

// What stands at a save file's name.
struct ZT_FOUND_SAVE {
    enum class KIND { Missing, Unreadable, Damaged, Save };
    KIND kind = KIND::Missing;
    std::uint32_t hash = 0; // a save's game: its HASH, or titleHash for a file without VERSION 3
    std::unique_ptr<ZT_LOADED_TREE> tree;
};

// Reads the file at path as a save: an unreadable one is logged after logName; a damaged tree's
// warning is logged too, or put into *damage when given.
// The file is path's name in the held folder; path names it in the log.
ZT_FOUND_SAVE ZT_FindSave(const hvn::FileSystem::FolderHandle& folder, const std::filesystem::path& path,
                          std::uint32_t titleHash, const std::string& logName, std::string* damage = nullptr);
// "a damaged file", "a save of this game" or "another game's save", for the log.
std::string ZT_SaveKind(const ZT_FOUND_SAVE& found, std::uint32_t titleHash);

// The replays a save's rankings list (entries with REPLAY 0 or more, by their TYPE).
std::vector<ZT_REPLAY_KEY> ZT_SavedReplays(const QD_NODE& root);

// What one read of the folder spends on the saves kept aside for the replays they list: content
// bytes in all (each file's bytes and its decoded content; hard links make many large saves of one
// file), time (looked at for every entry), and the replays held for the run (8 bytes each, charged
// to the memory ledger). Past any of them, or past ZT_MAX_DAMAGED_SCAN folder entries, the rest
// are not read. A read again reads only the kept saves that changed.
inline constexpr std::int64_t ZT_MAX_KEPT_SAVE_BYTES = std::int64_t{64} << 20;
inline constexpr std::chrono::milliseconds ZT_MAX_KEPT_SAVES_TIME{1000};
inline constexpr std::size_t ZT_MAX_LISTED_REPLAYS = std::size_t{1} << 20;
// Damaged kept saves named in the log at each read; the rest are counted in one line.
inline constexpr std::size_t ZT_NAMED_DAMAGED_SAVES = 10;

struct ZT_KEPT_SAVES_BOUNDS {
    std::size_t entries = ZT_MAX_DAMAGED_SCAN;
    std::int64_t bytes = ZT_MAX_KEPT_SAVE_BYTES;
    std::chrono::steady_clock::duration time = ZT_MAX_KEPT_SAVES_TIME;
    std::size_t replays = ZT_MAX_LISTED_REPLAYS;
    // The time read; std::chrono::steady_clock::now when empty.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// Whether the score.bin a save would replace may be replaced.
enum class ZT_OLD_FILE : std::uint8_t {
    Replaceable, // the load read it, found none, or kept it aside
    Unreadable,  // the load could not read it, or not keep it aside: never saved over
    Unread,      // no load has finished: the player's own may be there, never saved over
    Unlocked,    // the save folder's lock was not taken (ZT_SAVE_LOCK): nothing is written there
    Refused,     // the game's save folder would leave the game's folder (ZT_GamePath): nothing is written
};

// What a save of score.bin writes.
struct ZT_SAVE_IMAGE {
    std::vector<std::uint8_t> tree; // the serialised data tree (ZT_SerializeTree)
    std::filesystem::path folder;   // the save folder, made first ("." makes none)
    std::filesystem::path path;     // the file
    ZT_OLD_FILE oldFile = ZT_OLD_FILE::Replaceable;
    std::uint32_t titleHash = 0;    // this game's HASH: a save found in the way is kept as its game's
};

class ZT_SAVE_FOLDER {
public:
    // Holds lock (taken before the game loads) until the object ends; a lock not Held leaves the
    // folder unwritten (Unlocked). Holding it, removes the temporaries saves cut short left there
    // (ZT_RemoveStaleTemporaries).
    void HoldLock(std::unique_ptr<ZT_SAVE_LOCK> lock);
    // The save folder's lock was not taken: from here on nothing is written there, neither score.bin
    // nor replays.
    void SetUnlocked() noexcept { m_unlocked = true; }
    bool Unlocked() const noexcept { return m_unlocked; }
    // The game's save folder is refused (ZT_SaveFolderOf): unlocked, and said so.
    void SetRefused() noexcept {
        m_unlocked = true;
        m_refused = true;
    }
    bool Refused() const noexcept { return m_refused; }

    // The save folder, held for the run: the lock's (HoldLock), else opened now from folder as
    // ZT_OpenSaveFolder opens it (made when create), then held (a game names one save folder;
    // asked for another, that one is opened and held). Null (logged, unless it is only
    // missing and not to be made) when it cannot be opened, and for an empty folder (a refused
    // one: nothing is opened for it). Every file the object reads, writes,
    // keeps aside or lists is reached through it by its name there.
    hvn::FileSystem::SharedFolder Folder(const std::filesystem::path& folder, bool create);
    // The path of the folder the held lock opened (HoldLock); empty while none is held. The save
    // folder's path for the run: looked at when the lock opened it, never walked again.
    std::filesystem::path LockedFolder() const;

    // What stands at path as this run knows it, read by a load (nothing, when there was none) or
    // written since; Missing for a path it has not looked at.
    void SetKnownFile(const std::filesystem::path& path, const ZT_FILE_STATE& state);
    ZT_FILE_STATE KnownFile(const std::filesystem::path& path) const;

    // Writes score.bin: refuses an image whose old file may not be replaced (logged), else
    // ZT_WriteImage over the file known at the image's path only, keeping anything else there aside
    // (KeepReplacedSave); what it wrote is then known there. Two writes at once (the shutdown's save
    // and the last resort) take turns at the swap, so the second replaces the first's file.
    bool WriteScore(const ZT_SAVE_IMAGE& image, const std::string& logName,
                    COMPRESSED_FILE_FLUSH flush = COMPRESSED_FILE_FLUSH::Flushed);

    enum class REPLAY_WRITE {
        Written,
        Refused, // a replay that another save lists, or that the unread score.bin may list, is there: logged
        Failed,  // the file could not be written (logged)
    };

    // The save at scorePath is settled (read, missing or kept): reads the rankings of every save
    // kept aside beside it (every name the game's lookup could take back: "<score.bin>.game-*" with
    // ASCII letters in any case, as a case-insensitive folder finds them), whose replays this run
    // never writes over, within bounds, and notes the replay names the folder holds. What a save
    // kept aside during the run lists (KeepSave) stays listed whatever a later read finds; so does
    // what any read found. The listing is whole (ListsAll) when every kept save was read or noted:
    // a link there is never followed, and one this run did not keep itself, a save that cannot be
    // read, or a bound passed (KeptSavesBounds) leaves it partial, logged. Damaged kept saves are
    // named in the log ZT_NAMED_DAMAGED_SAVES at a time, the rest counted in one line.
    void ReadKeptSaves(const std::filesystem::path& scorePath, std::uint32_t titleHash);
    // Before a replay's number is taken or its file written: the folder is listed again and its
    // names compared with the last read's (ReadKeptSaves, reading only the kept saves that changed,
    // by their whole identity, or were read too close to a change to tell), whatever the folder's
    // times say; and a
    // score.bin that is not the one this run read or wrote (a save put back during the run) is read
    // for the replays it lists (the next save of score.bin keeps it aside). Nothing before the first
    // ReadKeptSaves.
    void Refresh();
    // The bounds of the next reads; ZT_KEPT_SAVES_BOUNDS's own until set.
    void SetKeptSavesBounds(ZT_KEPT_SAVES_BOUNDS bounds) { m_bounds = std::move(bounds); }
    // A kept save lists this replay.
    bool Lists(const ZT_REPLAY_KEY& key) const;
    // Every save kept aside in the folder is known: false before the first ReadKeptSaves.
    bool ListsAll() const;
    // Whether a fresh ranking may take number key for its replay at path: no kept save lists it,
    // a file this run wrote (or found its own save listing) there is still that file, and else
    // either nothing is there or, only when the listing is whole and not scoreKept (the score.bin
    // there could not be read), a regular file this run can read (never a folder, FIFO or link).
    bool MayNumber(const ZT_REPLAY_KEY& key, const std::filesystem::path& path, bool scoreKept) const;
    // The number a fresh ranking of playerType takes for its replay in folder (Refresh first): the
    // smallest that taken (the table's numbers, sorted) and the listing leave, found by a search of
    // the sorted listing and of the names the folder's one listing held, with no look at the folder
    // a number: a name that cannot be taken (no regular file, not this user's, unreadable, not
    // looked at within the read's time bound; every name there while the listing is partial or
    // scoreKept) is passed over. While the listing is partial or scoreKept, one of this game's own
    // replays whose row is gone is taken first, so that a partial listing adds a file only for a
    // row that had none. -1 (logged) when no number is left.
    std::int32_t FreshNumber(std::int32_t playerType, const std::vector<std::int32_t>& taken,
                             const std::filesystem::path& folder, bool scoreKept);
    // The replays this game's save read at the load lists, in folder: as they are now, this run's
    // own (written over when their rows drop out, while they are still those files).
    void NoteOwnReplays(const std::filesystem::path& folder, const std::vector<ZT_REPLAY_KEY>& keys);

    // Keeps the save found at path aside under its game's name (ZT_KeepSaveFile); what it lists is
    // listed for the rest of the run, a link kept so included.
    ZT_KEPT_FILE KeepSave(const std::filesystem::path& path, const ZT_FOUND_SAVE& found,
                          const std::filesystem::path& from = {});
    // Keeps displaced, an entry that stood at the save file path in place of the one this run knew
    // there (moved off it, or still there), aside as what it is: a damaged file through
    // ZT_KeepDamagedFile, a save through KeepSave (one without VERSION 3 reads as this game's,
    // titleHash). False, logged after logName, when it cannot be read or kept.
    bool KeepReplacedSave(const std::filesystem::path& displaced, const std::filesystem::path& path,
                          std::uint32_t titleHash, const std::string& logName);

    // Writes a replay's image at path (in folder, made first) over nothing, or over the file this
    // run last wrote there while it is still that file. Over another file only when the listing is
    // whole (ListsAll), no kept save lists the replay (key), this run wrote nothing there since
    // replaced, and the score.bin there was read (not scoreKept: what it lists is not known). A
    // replay a kept save lists is not written even where its file is gone, and nothing that takes
    // the name meanwhile is replaced. Refused (logged, Failed) when the folder is Unlocked.
    REPLAY_WRITE WriteReplay(const std::filesystem::path& folder, const std::vector<std::uint8_t>& image,
                             const std::filesystem::path& path, const ZT_REPLAY_KEY& key, bool scoreKept,
                             const std::string& logName);

private:
    // A name of the folder the game's lookup could take back as a kept save, as the last read found it.
    struct KEPT_ENTRY {
        std::string name;
        ZT_FILE_STATE state;
        bool read = false;  // what it lists is listed (or it is damaged): not read again while unchanged
        bool named = false; // named in the log as damaged
    };

    // Lists what found lists, whatever the limit, and remembers the kept entry at kept.
    void Note(const ZT_FOUND_SAVE& found, const std::filesystem::path& kept);
    // This run kept the entry state describes and listed it.
    bool Noted(const ZT_FILE_STATE& state) const;
    struct SCAN;
    // One read of the folder (ReadKeptSaves, Refresh): the listing and its bounds.
    void Scan();
    // One entry of it: a replay name noted, a kept save read. False ends the read (a bound).
    bool ScanEntry(SCAN& scan, std::string_view name, unsigned char type);
    void ScanReplayName(SCAN& scan, std::string_view name, unsigned char type, const ZT_REPLAY_KEY& replay);
    // The folder when held (Folder), else null.
    hvn::FileSystem::SharedFolder Held() const;
    // score.bin, when it is not the file this run knows there (Refresh).
    void ReadReturnedScore();
    // The listing is whole: says so, or logs why not when that changed.
    void SettleListing();
    bool MayTake(const ZT_REPLAY_KEY& key, const std::filesystem::path& path, bool partial) const;

    std::unique_ptr<ZT_SAVE_LOCK> m_lock;
    bool m_unlocked = false;
    bool m_refused = false;
    mutable std::mutex m_mutex;
    // Held through a file's swap into place only, never through the rest of a write.
    std::mutex m_swapMutex;
    ZT_KEPT_SAVES_BOUNDS m_bounds;
    ZT_LISTED_REPLAYS m_listed;
    bool m_listsAll = false;
    // The last read's (the game thread's only).
    bool m_scanned = false;
    std::filesystem::path m_scorePath;
    std::uint32_t m_titleHash = 0;
    mutable std::mutex m_folderMutex;
    hvn::FileSystem::SharedFolder m_folder;
    std::filesystem::path m_folderPath; // the save folder's path m_folder was opened for
    std::filesystem::path m_lockedPath; // LockedFolder
    std::string m_folderLogged;  // why the folder could not be opened, last logged
    // The replay names the reads found, and whether each may be taken (looked at once a run).
    std::map<std::string, bool> m_replayNames;
    std::vector<KEPT_ENTRY> m_entries;
    hvn::LedgerCharge m_entriesCharge;
    ZT_LISTED_REPLAYS m_present; // the replay names the folder held
    ZT_LISTED_REPLAYS m_odd;     // those of them that are no regular file
    std::string m_scanPartial;   // why the last read was partial; empty when whole
    bool m_listingComplete = true; // the last read listed every name of the folder
    ZT_FILE_STATE m_scoreSeen;   // the score.bin last read by ReadReturnedScore
    std::string m_scorePartial;  // why that one leaves the listing partial
    std::string m_partialLogged; // the reason last logged
    std::vector<ZT_FILE_STATE> m_noted; // the kept entries Note listed
    std::map<std::filesystem::path, ZT_FILE_STATE> m_known;
};
