#pragma once
// ZT_SCORE: the player's persistent store, saved as "score.bin" in the game's save folder: the
// ten ranking tables and the user's options (player settings, a few project settings and the
// game's global flag block). The file is a data tree in the compressed save container.
//
// The store reaches the project, the settings and the flag block through references given at
// construction; they must outlive it. Application thread only, but for its snapshot (Snapshot),
// which any thread may write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "shell/save_folder/zt_save_folder.hpp"
#include "shell/zt_global_flags.hpp"
#include "shell/zt_player_settings.hpp"
#include "shell/save_folder/zt_save_snapshot.hpp"

class QD_NODE;
class QD_PROJECT;
class ZT_LEADERBOARD;

inline constexpr std::int32_t ZT_RANKING_TYPES = 10;
inline constexpr std::int32_t ZT_RANKING_SIZE = 100;
inline constexpr std::int32_t ZT_NAME_BYTES = 16;

// One ranked run.
struct ZT_SCORE_ENTRY {
    std::int32_t SCORE = 0;
    std::int32_t STAGE = 0;
    std::int32_t TYPE = 0;
    std::int32_t REPLAYA = 0;
    std::int32_t REPLAYB = 0;
    std::int32_t REPLAYC = 0;
    std::int32_t REPLAY = -1; // replay file number, -1 none
    std::array<char, ZT_NAME_BYTES> NAME{}; // 8-bit text; NUL-terminated only when shorter than 16
};
// Compared as bytes (ZT_SCORE::RefreshSnapshot): no padding.
static_assert(std::has_unique_object_representations_v<ZT_SCORE_ENTRY>);

using ZT_RANKING = std::array<ZT_SCORE_ENTRY, ZT_RANKING_SIZE>;

class ZT_SCORE {
public:
    // The largest score.bin content read.
    static constexpr std::size_t kMaxContent = ZT_SCORE_MAX_CONTENT;

    ZT_SCORE(QD_PROJECT& project, ZT_PLAYER_SETTINGS& settings, ZT_GLOBAL_FLAGS& globalFlags);

    // The user's options the store keeps.
    const ZT_PLAYER_SETTINGS& Settings() const noexcept { return m_settings; }
    ZT_PLAYER_SETTINGS& Settings() noexcept { return m_settings; }

    // Sets every entry of every table to the cleared entry of its type.
    void ClearRankings();
    // The cleared entry of ranking type type: SCOREDEFAULT, REPLAY -1, RANKINGDEFAULT as name.
    ZT_SCORE_ENTRY ClearedEntry(std::int32_t type) const;

    // Ranks a finished run in table type (0..9). Returns true and the 0-based position when it
    // ranked. A run without a replay number gets the smallest number free in the table that no
    // save kept aside in the save folder lists for its TYPE, and that no other file holds when the
    // kept saves are not all known or score.bin could not be read (ZT_SAVE_FOLDER::MayNumber); a
    // run that already has one replaces its own earlier entry, or is refused with REPLAY -1 when
    // that entry scored higher. A type outside 0..9 is refused.
    bool Insert(std::int32_t type, ZT_SCORE_ENTRY& entry, std::int32_t& position);
    // The replay file of this number and player type was not written: every entry naming it
    // gets REPLAY -1, so that no row offers a file that is missing or belongs to another run.
    void ForgetReplay(std::int32_t replay, std::int32_t playerType);
    // A fresh ranking found no replay name since the last call: its replay is a failed save.
    bool TakeUnnamedReplay() noexcept { return std::exchange(m_replayUnnamed, false); }
    // Whether key is a number a fresh ranking took (Insert) whose replay was not written since;
    // forgets it. Such a replay not written is a failed save, whatever kept it from its name; a run
    // that brought its own number (a replayed run) is refused there on purpose.
    bool TakeFreshReplay(const ZT_REPLAY_KEY& key);

    // Fills the rankings and the options from a parsed tree. A version-3 tree of another game
    // (HASH) leaves the rankings cleared and the options and flag block untouched: false then.
    bool Read(const QD_NODE& root);
    // Writes the rankings and the options into an empty tree.
    void Write(QD_NODE& root) const;

    // Clears the rankings, then reads the save file when it exists and holds a sound tree of this
    // game. A file that exists but cannot be read is logged, and saving stays refused until a
    // later load. A file that reads but is damaged (empty, cut short, too large, not a tree) is
    // renamed to the next DamagedCopyPath before a save can replace it, and only the newest
    // ZT_KEPT_DAMAGED_FILES of those stay (ZT_KeepDamagedFile, DamagedFileKept); another game's
    // save (HASH) is renamed to its game's ZT_KeptSavePath, never removed (OtherGameFileKept); when
    // either cannot be renamed, saving is refused as for an unreadable file. When no save of this
    // game is left at the name then, and one of this game's was kept aside (by another game's load
    // in a shared save folder), that one takes the name again and is read (RestoredSave). Until a
    // load has finished (none yet, or the last ended by an error) saving is refused too: the file
    // there has not been read.
    void DebugLoad();
    // Writes the save file (the old one stays whole on failure) and uploads each ranking's best
    // score when a leaderboard is given. Returns false, logging why, when the file is not saved:
    // also when no load has finished, when the last load met a file it could not read, when the
    // save folder is not locked (SetUnlocked), or when the file cannot be read now. It replaces
    // only the file the load read or the last save wrote: anything else found there is kept aside
    // first (ZT_SAVE_FOLDER::KeepReplacedSave). What it writes becomes the snapshot.
    bool DebugSave(ZT_LEADERBOARD* leaderboard = nullptr);
    // The options window closed: writes the save file as DebugSave does (no upload, the same
    // refusals), but only when what it would hold changed since the file was last read or
    // written; after the shutdown's Close the shutdown's save writes it (SaveDuringPlay). False,
    // logged, when the file is not saved.
    bool SaveChanges();

    // The save folder's lock was not taken (ZT_SAVE_LOCK): from here on nothing is written there,
    // neither the save file nor replays (the shell's host asks Unlocked).
    void SetUnlocked() noexcept { m_folder.SetUnlocked(); }
    bool Unlocked() const noexcept { return m_folder.Unlocked(); }

    // Serialising the tree takes about 2 ms: a snapshot is taken at most once this many frames.
    static constexpr std::int32_t kSnapshotFrames = 30;
    // Every frame: makes what DebugSave would write now the snapshot when any of it changed since
    // the last one (a comparison of about 45 KB), at once when the last was taken kSnapshotFrames
    // or more frames ago, else at that frame. A game that changes a saved value every frame so
    // pays for two snapshots a second at 60 frames, not for one a frame.
    void RefreshSnapshot();
    // The last snapshot, for a thread that saves when the game thread cannot (WriteFallback),
    // and for the shutdown, which closes it before its save.
    ZT_SAVE_SNAPSHOT& Snapshot() noexcept { return m_snapshot; }
    // The save folder's files: the kept saves' replays, the replays' write (ZT_SAVE_FOLDER).
    ZT_SAVE_FOLDER& Folder() noexcept { return m_folder; }

    // The game's save folder for the run (ZT_SaveFolderOf): the folder the held lock opened, else
    // as ZT_SaveFolderOf looked at it at the first ask, kept while the game names the same folder.
    // Never walked again once held: a swap of a name on the way meets only the held folder.
    ZT_GAME_PATH SaveFolderOf() const;
    // The save folder as the start looked at it before it took the lock: SaveFolderOf from here on
    // while the game names the same folder, refused or not, never looked at again.
    void NameSaveFolder(const ZT_GAME_PATH& folder);
    // SaveFolderOf's path: empty when it is refused.
    std::filesystem::path SaveFolder() const { return SaveFolderOf().path; }
    // "<SAVEFOLDER or .>/score.bin".
    std::filesystem::path Path() const;
    // The n-th name a damaged save file may be kept under: "<SAVEFOLDER or .>/score.bin.bad",
    // then "score.bin.bad.1", "score.bin.bad.2", ... (up to ZT_MAX_DAMAGED_NUMBER).
    std::filesystem::path DamagedCopyPath(std::int32_t n = 0) const;
    // The last load found a damaged file (DamagedFileKept) or another game's (OtherGameFileKept)
    // and kept it under the name DamagedCopy.
    bool DamagedFileKept() const noexcept { return m_damagedKept; }
    bool OtherGameFileKept() const noexcept { return m_otherGameKept; }
    const std::filesystem::path& DamagedCopy() const noexcept { return m_damagedCopy; }
    // The name this game's save was kept under, when the last load took it back; else empty.
    const std::filesystem::path& RestoredSave() const noexcept { return m_restoredSave; }
    // The file on disk is kept as it is: the last load could not read it (or could not rename
    // it aside), so nothing saves over it, and nothing should save over the replays it lists.
    bool FileKept() const noexcept { return m_keepFile; }
    // The value stored as HASH for the project's TITLE.
    std::uint32_t TitleHash() const;
    // Ranking types in use: one per player type (at most 10) under RANKINGMETHOD 0, else 1.
    std::int32_t RankingCount() const;

    const ZT_RANKING& Ranking(std::int32_t type) const { return m_rankings.at(static_cast<std::size_t>(type)); }
    ZT_RANKING& Ranking(std::int32_t type) { return m_rankings.at(static_cast<std::size_t>(type)); }

private:
    // The project's options score.bin keeps, and whether the file there may be replaced.
    struct SAVED_OPTIONS {
        std::int32_t TYPEPAD = 0, MOVEPAD = 0, MOVEKEY = 0;
        bool VIBRATION = false, MONITORRES = false, BACKGROUND = false;
        std::string REPLAYPATH;
        ZT_SAVE_SNAPSHOT::OLD_FILE oldFile = ZT_SAVE_SNAPSHOT::OLD_FILE::Replaceable;
        bool operator==(const SAVED_OPTIONS&) const = default;
    };
    // What score.bin holds, with whether it may be written (a snapshot's, or the file's).
    struct SAVED_VALUES {
        std::array<ZT_RANKING, ZT_RANKING_TYPES> rankings;
        ZT_GLOBAL_FLAGS globalFlags;
        ZT_PLAYER_SETTINGS settings;
        SAVED_OPTIONS options;
    };

    // DebugLoad but for its end.
    void LoadFile();
    // Reads the file at path (its name in the held save folder) when it is this game's save, else
    // keeps it aside. True when no file is at path now: none was, or it is kept aside. False when
    // the load is settled: this game's save was read, or a file stays that is never saved over
    // (FileKept).
    bool LoadOrKeepAside(const hvn::FileSystem::FolderHandle& folder, const std::filesystem::path& path);
    void ReadOptions(const QD_NODE& root);
    void WriteOptions(QD_NODE& root) const;
    ZT_SAVE_SNAPSHOT::OLD_FILE OldFile() const noexcept;
    SAVED_OPTIONS SavedOptions() const;
    // The values now saved equal values (false without any).
    bool Holds(const SAVED_VALUES* values) const;
    std::unique_ptr<SAVED_VALUES> Values() const;
    // Takes the values now saved and returns the image of root, their tree.
    ZT_SAVE_SNAPSHOT::IMAGE TakeSnapshot(const QD_NODE& root);

    QD_PROJECT& m_project;
    ZT_PLAYER_SETTINGS& m_settings;
    ZT_GLOBAL_FLAGS& m_globalFlags;
    std::array<ZT_RANKING, ZT_RANKING_TYPES> m_rankings;
    bool m_keepFile = false; // the last load met a file it could not read
    bool m_loaded = false;   // a load has finished: the file was read, missing, or kept
    bool m_damagedKept = false;
    bool m_otherGameKept = false;
    std::filesystem::path m_damagedCopy;
    std::filesystem::path m_restoredSave;
    ZT_SAVE_FOLDER m_folder; // before the snapshot, which keeps files aside through it
    // SaveFolderOf's, with what named it: the game's SAVEFOLDER, the program's folder, the user's root.
    struct NAMED_FOLDER {
        std::string saveFolder;
        std::string trusted;
        std::filesystem::path root;
        bool locked = false; // the lock's folder
        bool given = false;  // NameSaveFolder's
        ZT_GAME_PATH folder;
    };
    mutable std::mutex m_namedMutex;
    mutable std::optional<NAMED_FOLDER> m_named;
    bool m_replayUnnamed = false;
    std::vector<ZT_REPLAY_KEY> m_freshReplays; // TakeFreshReplay's
    ZT_SAVE_SNAPSHOT m_snapshot;
    std::unique_ptr<SAVED_VALUES> m_snapshotValues; // none before the first snapshot
    // As of the last load that finished, or the last save written; none before.
    std::unique_ptr<SAVED_VALUES> m_fileValues;
    std::int32_t m_framesSinceSnapshot = 0;
};
