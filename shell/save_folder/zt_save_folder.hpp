#pragma once
// ZT_SAVE_FOLDER: the one rule for what the player writes in its save folder. Two games may share
// the folder (each game's save is score.bin in a folder its data names), so one game's save is kept
// aside as "score.bin.game-<HASH>" while the other plays; its rankings still name replay files
// there. Every write in the folder is made only over what this run read or wrote at the name, and
// never over a replay that a save in the folder lists, kept ones included; a game's fresh rankings
// number their replays past the ones the kept saves list (Lists).
//
// The object is the score store's (ZT_SCORE::Folder); its keeping and replay writes may come from
// any thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell/zt_kept_file.hpp"
#include "shell/zt_known_file.hpp"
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

// Reads the file at path as a save: an unreadable one is logged after logName.
ZT_FOUND_SAVE ZT_FindSave(const std::filesystem::path& path, std::uint32_t titleHash, const std::string& logName);
// "a damaged file", "a save of this game" or "another game's save", for the log.
std::string ZT_SaveKind(const ZT_FOUND_SAVE& found, std::uint32_t titleHash);

// A replay file: replay<type><number>.bin (ZT_TRACE::ReplayPath).
struct ZT_REPLAY_KEY {
    std::int32_t playerType = 0;
    std::int32_t number = -1;
    auto operator<=>(const ZT_REPLAY_KEY&) const = default;
};

// The replays a save's rankings list (entries with REPLAY 0 or more, by their TYPE).
std::vector<ZT_REPLAY_KEY> ZT_SavedReplays(const QD_NODE& root);

class ZT_SAVE_FOLDER {
public:
    enum class REPLAY_WRITE {
        Written,
        Refused, // a replay that another save lists, or that the unread score.bin may list, is there: logged
        Failed,  // the file could not be written (logged)
    };

    // The save at scorePath is settled (read, missing or kept): reads the rankings of every save
    // kept aside beside it ("<score.bin>.game-*"), whose replays this run never writes over.
    void ReadKeptSaves(const std::filesystem::path& scorePath, std::uint32_t titleHash);
    // A kept save lists this replay.
    bool Lists(const ZT_REPLAY_KEY& key) const;

    // Keeps the save found at path aside under its game's name (ZT_KeepSaveFile); what it lists is
    // listed from then on.
    ZT_KEPT_FILE KeepSave(const std::filesystem::path& path, const ZT_FOUND_SAVE& found,
                          const std::filesystem::path& from = {});
    // Keeps displaced, an entry that stood at the save file path in place of the one this run knew
    // there (moved off it, or still there), aside as what it is: a damaged file through
    // ZT_KeepDamagedFile, a save through KeepSave (one without VERSION 3 reads as this game's,
    // titleHash). False, logged after logName, when it cannot be read or kept.
    bool KeepReplacedSave(const std::filesystem::path& displaced, const std::filesystem::path& path,
                          std::uint32_t titleHash, const std::string& logName);

    // Writes a replay's image at path (in folder, made first) over nothing, the file this run last
    // wrote there, or a file that no kept save lists (key) and, when scoreKept (the score.bin there
    // could not be read, so what it lists is not known), none at all. A file that takes the name
    // meanwhile is not replaced either.
    REPLAY_WRITE WriteReplay(const std::filesystem::path& folder, const std::vector<std::uint8_t>& image,
                             const std::filesystem::path& path, const ZT_REPLAY_KEY& key, bool scoreKept,
                             const std::string& logName);

private:
    void Note(const ZT_FOUND_SAVE& found);

    mutable std::mutex m_mutex;
    std::set<ZT_REPLAY_KEY> m_listed;
    std::map<std::filesystem::path, ZT_FILE_STATE> m_written; // the replays this run wrote
};
