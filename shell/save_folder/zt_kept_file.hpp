#pragma once
// Keeping a file aside before a save takes its name. The file is renamed, so not a byte is copied
// whatever its size (a link is renamed itself, never followed), to a name beside the save's, never
// over an existing one:
// - a damaged file (one no save can be read from): "<name>.bad", then "<name>.bad.1",
//   "<name>.bad.2", ..., each one past the highest kept. Only the newest ZT_KEPT_DAMAGED_FILES
//   stay, so they never fill the save's disk; each removal is logged.
// - a save (a game's rankings and settings): "<name>.game-<its game's HASH, 8 hex digits>", so that
//   this game finds its own save again (ZT_SCORE::DebugLoad) when another game that shares the
//   save folder has set it aside. A save of that game kept earlier moves on first to
//   "<name>.game-<HASH>.<n>", one past the highest. Saves are never removed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "framework/core/io/folder_handle.hpp"

// Damaged files kept beside a save: the newest ones.
inline constexpr std::int32_t ZT_KEPT_DAMAGED_FILES = 10;
// The highest number of a kept name; while it is taken no further file of its kind is kept.
inline constexpr std::int32_t ZT_MAX_DAMAGED_NUMBER = 999'999'999;
// Entries of the save folder looked at for kept names.
inline constexpr std::size_t ZT_MAX_DAMAGED_SCAN = 100'000;

// "<file>.bad" for n 0, else "<file>.bad.<n>".
std::filesystem::path ZT_DamagedFilePath(const std::filesystem::path& file, std::int32_t n);
// "<file>.game-<hash>" for n 0, else "<file>.game-<hash>.<n>", the hash in 8 lower-case hex digits.
std::filesystem::path ZT_KeptSavePath(const std::filesystem::path& file, std::uint32_t hash, std::int32_t n = 0);

// A sweep of the save folder's leftovers (old damaged files, the temporaries cut saves left): the
// first ZT_NAMED_REMOVALS named in the log, the rest counted in one line; no longer than time (a
// slow or network folder may take a stat's time for each), the rest left for a later start.
inline constexpr std::size_t ZT_NAMED_REMOVALS = 10;
inline constexpr std::chrono::milliseconds ZT_MAX_REMOVAL_TIME{1000};
struct ZT_REMOVAL_BOUNDS {
    std::chrono::steady_clock::duration time = ZT_MAX_REMOVAL_TIME;
    // The time read; std::chrono::steady_clock::now when empty.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

struct ZT_KEPT_FILE {
    std::filesystem::path name; // the kept name; on failure the one that could not be taken
    std::error_code error;      // why the file was not kept; none when it was
};

// All in folder, the held save folder: file is the save's path as the log names it (its last part is
// its name there), from a name in folder.
//
// Renames from (file's name when empty) to file's next damaged name, then removes the oldest
// damaged names past the newest ZT_KEPT_DAMAGED_FILES (a folder of such a name is neither removed
// nor counted) within bounds, logging removals and failures as ZT_REMOVAL_BOUNDS says. A file that
// is not kept stays where it was.
ZT_KEPT_FILE ZT_KeepDamagedFile(const hvn::FileSystem::FolderHandle& folder, const std::filesystem::path& file,
                                const std::string& from = {}, const ZT_REMOVAL_BOUNDS& bounds = {});

// Renames from (file's name when empty), a save of the game whose HASH is hash, to
// ZT_KeptSavePath(file, hash); a file of that name moves first to the next numbered one. A file
// that is not kept stays where it was.
ZT_KEPT_FILE ZT_KeepSaveFile(const hvn::FileSystem::FolderHandle& folder, const std::filesystem::path& file,
                             std::uint32_t hash, const std::string& from = {});

// Renames from to to in folder unless something is there already (then file_exists).
std::error_code ZT_RenameNoReplace(const hvn::FileSystem::FolderHandle& folder, const std::string& from,
                                   const std::string& to);
