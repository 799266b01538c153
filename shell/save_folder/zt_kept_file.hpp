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
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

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

struct ZT_KEPT_FILE {
    std::filesystem::path name; // the kept name; on failure the one that could not be taken
    std::error_code error;      // why the file was not kept; none when it was
};

// Renames from (file when empty) to file's next damaged name, then removes the oldest damaged
// names past the newest ZT_KEPT_DAMAGED_FILES (a folder of such a name is neither removed nor
// counted), logging each removal and each that fails. A file that is not kept stays where it was.
ZT_KEPT_FILE ZT_KeepDamagedFile(const std::filesystem::path& file, const std::filesystem::path& from = {});

// Renames from (file when empty), a save of the game whose HASH is hash, to
// ZT_KeptSavePath(file, hash); a file of that name moves first to the next numbered one. A file
// that is not kept stays where it was.
ZT_KEPT_FILE ZT_KeepSaveFile(const std::filesystem::path& file, std::uint32_t hash,
                             const std::filesystem::path& from = {});

// Renames from to to unless something is there already (then file_exists).
std::error_code ZT_RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);
