#pragma once
// Replacing a save file only over the file this run knows there: the one it read, or the one it
// last wrote. Whatever else has taken the name since (another game's save, a backup put back, a
// second copy of the game's own) is kept aside first, never lost to the rename.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "framework/core/io/folder_handle.hpp"

// What stands at a name, as the entry itself (a link is not followed: a rename replaces the link,
// never what it names).
struct ZT_FILE_STATE {
    enum class KIND : std::uint8_t {
        Missing, // nothing (also when a folder of the path is missing)
        Present, // an entry: device, inode, size, modification and change times tell it from any other
        Unknown, // it could not be looked at
    };
    KIND kind = KIND::Unknown;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t changeSec = 0;
    std::int64_t changeNsec = 0;
    // Kept by a rename, which changes the change time (SameEntry).
    std::int64_t modifySec = 0;
    std::int64_t modifyNsec = 0;
    bool regular = false; // a regular file, not a link, folder, FIFO or device

    static ZT_FILE_STATE Missing() { return {KIND::Missing}; }
    // The whole identity, both times to the nanosecond: a file rewritten in place at the same size
    // within the second is another file. Unknown equals nothing, not even itself: what cannot be
    // told apart is never taken as known.
    bool operator==(const ZT_FILE_STATE& other) const noexcept;
    // The same entry, renamed since or not: both present, with the same device, inode, size and
    // modification time.
    bool SameEntry(const ZT_FILE_STATE& other) const noexcept;
};

// The entry at path now (lstat).
ZT_FILE_STATE ZT_FileStateAt(const std::filesystem::path& path);
// The entry name in a held folder now (fstatat, not followed); Missing for an invalid folder.
ZT_FILE_STATE ZT_FileStateAt(const hvn::FileSystem::FolderHandle& folder, std::string_view name);
// A held folder itself (fstat): its times change with every name made, removed or renamed in it.
ZT_FILE_STATE ZT_FileStateOf(const hvn::FileSystem::FolderHandle& folder);

// Moves the entry at displaced (a name in the save folder, where a file stood at the save's name)
// away from that name, to one it is kept under; false (logged) when it is not moved.
using ZT_KEEP_DISPLACED = std::function<bool(const std::filesystem::path& displaced)>;

// Gives written (a complete file in folder, such as a temporary of an atomic write) the name
// name there, when what stands there is known: nothing, or the entry `known` describes. Anything else
// there is handed to keep first; the exchange of the two names is atomic, so nothing that takes
// the name meanwhile is lost either (on a file system without atomic exchange: a look, then a hard
// link for a free name, a rename for a known one). True: path names the written file, and *placed
// is its state (Unknown when another entry took the name at once). False (errno set): path names
// what it named, and written is removed; only when the entry moved off path cannot be put back nor
// kept does it stay under written's name (logged).
// shown names the file in the log.
bool ZT_ReplaceKnownFile(const hvn::FileSystem::FolderHandle& folder, const std::string& written,
                         const std::string& name, const ZT_FILE_STATE& known, const ZT_KEEP_DISPLACED& keep,
                         ZT_FILE_STATE* placed, const std::string& shown);
