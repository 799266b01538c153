#pragma once
// The replay browser's disk side: the places it offers, listing a folder's sub-folders and replay
// files, and telling a replay file from anything else before a game is asked to play it.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/io/folder_handle.hpp"

class QD_PROJECT;

struct ZT_REPLAY_ENTRY {
    std::filesystem::path path;
    bool folder = false;
};

// The most entries one listing keeps; a larger folder is cut there.
inline constexpr std::size_t ZT_MAX_REPLAY_ENTRIES = 10000;

// True when the extension (the path library's, so a name whose only dot leads has none) begins
// with ".bin" in any case.
bool ZT_HasReplayExtension(const std::filesystem::path& path);

// The browser's home: the save folder, where the game writes its replays, as a full path.
std::filesystem::path ZT_ReplayHome(const QD_PROJECT& project);
// The same for the save folder saves (ZT_SaveFolder's form; empty when refused: the game's folder).
std::filesystem::path ZT_ReplayHomeOf(const std::filesystem::path& saves);

// The places the browser's chooser offers, in its order: the file-system root ("/"), the user's
// home folder ("~"; the root when there is none) and the save folder (by its name).
struct ZT_REPLAY_PLACE {
    std::string label; // UTF-8
    std::filesystem::path folder;
};
std::vector<ZT_REPLAY_PLACE> ZT_ReplayPlaces(const QD_PROJECT& project);

// The folder's sub-folders and replay files by name (letters of either case together, then byte
// order), "." and ".." and the save file "score.bin" left out. Of a folder of more than `maxEntries`
// entries, the first `maxEntries` the directory gives, sorted so. Empty when the folder cannot be
// walked (missing, no access, a failed status query).
std::vector<ZT_REPLAY_ENTRY> ZT_ListReplayFolder(const std::filesystem::path& folder,
                                                 std::size_t maxEntries = ZT_MAX_REPLAY_ENTRIES);

// ZT_ListReplayFolder of the save folder held for the run (folder names it in the entries): its
// entries by the held folder's listing, each looked at without following, a link left out.
std::vector<ZT_REPLAY_ENTRY> ZT_ListReplayFolderIn(const hvn::FileSystem::FolderHandle& held,
                                                   const std::filesystem::path& folder,
                                                   std::size_t maxEntries = ZT_MAX_REPLAY_ENTRIES);

// True when the file is a whole replay: a stored container that decodes, holding a data tree
// with the recorder's version and records. Never throws.
bool ZT_IsReplayFile(const std::filesystem::path& path);
// The same for the file name in a held folder, a link there never followed.
bool ZT_IsReplayFileIn(const hvn::FileSystem::FolderHandle& held, const std::string& name);
