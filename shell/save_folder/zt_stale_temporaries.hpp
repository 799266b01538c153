#pragma once
// The temporaries a save cut short leaves in the save folder. Every save is written to
// "<name>.part-<process>-<n>" beside its name and renamed over it (hvn::FileSystem::WriteAtomically);
// a process that ends in the middle (killed, the power cut, a file system that never answered)
// leaves that file behind, and nothing else ever removes it.
#include <cstddef>
#include <filesystem>
#include <string_view>

#include "framework/core/io/folder_handle.hpp"
#include "shell/save_folder/zt_kept_file.hpp"

// Whether name is such a temporary of score.bin or of a replay (a name ZT_ReplayOfName reads as
// one: "replay0000.bin", "replay00_0000000123.bin", in any case).
bool ZT_IsSaveTemporaryName(std::string_view name);

// Removes the save temporaries in the held folder (shown as shown in the log): regular files only
// (fstatat not followed: a link of such a name is left, never followed), among the first
// ZT_MAX_DAMAGED_SCAN entries, within bounds (ZT_REMOVAL_BOUNDS: ten named, the rest counted).
// Only for the holder of the folder's lock (ZT_SAVE_LOCK), whose saves are the only ones written
// there: any temporary there is then one that no write will finish. Returns how many were removed.
std::size_t ZT_RemoveStaleTemporaries(const hvn::FileSystem::FolderHandle& folder, const std::filesystem::path& shown,
                                      const ZT_REMOVAL_BOUNDS& bounds = {});
