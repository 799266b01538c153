#pragma once
// Keeping a damaged save file aside before a new one replaces it. The file is renamed, so not a
// byte is copied whatever its size (a link is renamed itself, never followed), to the next kept
// name: "<name>.bad", then "<name>.bad.1", "<name>.bad.2", ..., each one past the highest kept.
// Only the newest ZT_KEPT_DAMAGED_FILES stay, so kept files never fill the save's disk.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <system_error>

// Damaged files kept beside a save: the newest ones.
inline constexpr std::int32_t ZT_KEPT_DAMAGED_FILES = 10;
// The highest number of a kept name; while it is taken no further file is kept.
inline constexpr std::int32_t ZT_MAX_DAMAGED_NUMBER = 999'999'999;
// Entries of the save folder looked at for kept names.
inline constexpr std::size_t ZT_MAX_DAMAGED_SCAN = 100'000;

// "<file>.bad" for n 0, else "<file>.bad.<n>".
std::filesystem::path ZT_DamagedFilePath(const std::filesystem::path& file, std::int32_t n);

struct ZT_KEPT_DAMAGED {
    std::filesystem::path name; // the kept name; on failure the one that could not be taken
    std::error_code error;      // why the file was not kept; none when it was
};

// Renames file to the next kept name, never over an existing one, then removes the oldest kept
// files past the newest ZT_KEPT_DAMAGED_FILES (a folder of such a name is neither removed nor
// counted; a removal that fails is logged). A file that is not kept stays where it was.
ZT_KEPT_DAMAGED ZT_KeepDamagedFile(const std::filesystem::path& file);
