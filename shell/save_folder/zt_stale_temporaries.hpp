#pragma once
// The temporaries a save cut short leaves in the save folder. Every save is written to
// "<name>.part-<process>-<n>" beside its name and renamed over it (hvn::FileSystem::WriteAtomically);
// a process that ends in the middle (killed, the power cut, a file system that never answered)
// leaves that file behind, and nothing else ever removes it.
#include <cstddef>
#include <filesystem>
#include <string_view>

// Whether name is such a temporary of score.bin or of a replay ("replay0000.bin",
// "replay00_0000000123.bin", any digits the player type gives).
bool ZT_IsSaveTemporaryName(std::string_view name);

// Removes the save temporaries in folder: regular files only (lstat: a link of such a name is
// left, never followed), among the first ZT_MAX_DAMAGED_SCAN entries. Only for the holder of the
// folder's lock (ZT_SAVE_LOCK), whose saves are the only ones written there: any temporary there is
// then one that no write will finish. The first ten removals are named in the log, the rest
// counted in one line; returns how many were removed.
std::size_t ZT_RemoveStaleTemporaries(const std::filesystem::path& folder);
