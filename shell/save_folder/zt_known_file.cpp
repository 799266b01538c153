#include "shell/save_folder/zt_known_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "shell/zt_save_file.hpp"

namespace {

namespace fs = std::filesystem;

// Rounds of "nothing there" and "something there" before giving up on a name others keep taking.
constexpr int kAttempts = 8;

using hvn::FileSystem::FolderHandle;

// A file system that does not take the flags.
bool Unsupported(int code) { return code == EINVAL || code == ENOSYS; }

// The written file is dropped; errno is kept for the caller.
bool Drop(const FolderHandle& folder, const std::string& written) {
    const int code = errno;
    folder.Remove(written);
    errno = code;
    return false;
}

bool Placed(const FolderHandle& folder, const std::string& name, const ZT_FILE_STATE& written, ZT_FILE_STATE* placed) {
    if (placed != nullptr) {
        *placed = ZT_FileStateAt(folder, name);
        // The name is the written file's only when its inode is there: whatever else came meanwhile
        // is not known.
        if (placed->kind != ZT_FILE_STATE::KIND::Present || placed->device != written.device ||
            placed->inode != written.inode) {
            *placed = {};
        }
    }
    return true;
}

// A file system without link(): only a look can tell the name is free.
bool NoLinks(int code) { return code == EPERM || code == EOPNOTSUPP || code == ENOSYS || code == EMLINK; }

// No atomic exchange: what stands there is looked at, kept aside unless known, then replaced. A
// name found free is taken by a hard link, which replaces nothing that came meanwhile.
bool ReplaceAfterALook(const FolderHandle& folder, const std::string& written, const std::string& name,
                       const ZT_FILE_STATE& known, const ZT_KEEP_DISPLACED& keep, const ZT_FILE_STATE& writtenState,
                       ZT_FILE_STATE* placed) {
    ZT_FILE_STATE there = ZT_FileStateAt(folder, name);
    if (there.kind == ZT_FILE_STATE::KIND::Missing) {
        if (folder.Link(written, name)) {
            folder.Remove(written);
            return Placed(folder, name, writtenState, placed);
        }
        if (errno != EEXIST && !NoLinks(errno)) {
            return Drop(folder, written);
        }
        there = ZT_FileStateAt(folder, name);
    }
    if (there.kind != ZT_FILE_STATE::KIND::Missing && !(there == known) && !keep(name)) {
        errno = EEXIST;
        return Drop(folder, written);
    }
    if (!folder.Rename(written, name)) {
        return Drop(folder, written);
    }
    return Placed(folder, name, writtenState, placed);
}

} // namespace

bool ZT_FILE_STATE::operator==(const ZT_FILE_STATE& other) const noexcept {
    if (kind == KIND::Unknown || other.kind == KIND::Unknown || kind != other.kind) {
        return false;
    }
    return kind == KIND::Missing || (device == other.device && inode == other.inode && size == other.size &&
                                     modifySec == other.modifySec && modifyNsec == other.modifyNsec &&
                                     changeSec == other.changeSec && changeNsec == other.changeNsec);
}

bool ZT_FILE_STATE::SameEntry(const ZT_FILE_STATE& other) const noexcept {
    return kind == KIND::Present && other.kind == KIND::Present && device == other.device && inode == other.inode &&
           size == other.size && modifySec == other.modifySec && modifyNsec == other.modifyNsec;
}

namespace {

ZT_FILE_STATE StateOf(int result, const struct stat& info) {
    if (result != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ZT_FILE_STATE::Missing() : ZT_FILE_STATE{};
    }
    ZT_FILE_STATE state;
    state.kind = ZT_FILE_STATE::KIND::Present;
    state.device = static_cast<std::uint64_t>(info.st_dev);
    state.inode = static_cast<std::uint64_t>(info.st_ino);
    state.size = static_cast<std::int64_t>(info.st_size);
    state.changeSec = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    state.changeNsec = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    state.modifySec = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    state.modifyNsec = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    state.regular = S_ISREG(info.st_mode);
    return state;
}

} // namespace

ZT_FILE_STATE ZT_FileStateAt(const fs::path& path) {
    struct stat info {};
    const int result = ::lstat(path.c_str(), &info);
    return StateOf(result, info);
}

ZT_FILE_STATE ZT_FileStateAt(const FolderHandle& folder, std::string_view name) {
    if (!folder.Valid()) {
        return ZT_FILE_STATE::Missing();
    }
    struct stat info {};
    const int result = folder.Stat(name, info) ? 0 : -1;
    return StateOf(result, info);
}

ZT_FILE_STATE ZT_FileStateOf(const FolderHandle& folder) {
    struct stat info {};
    const int result = folder.Valid() && folder.StatSelf(info) ? 0 : -1;
    if (result != 0 && !folder.Valid()) {
        errno = ENOENT;
    }
    return StateOf(result, info);
}

bool ZT_ReplaceKnownFile(const FolderHandle& folder, const std::string& written, const std::string& name,
                         const ZT_FILE_STATE& known, const ZT_KEEP_DISPLACED& keep, ZT_FILE_STATE* placed,
                         const std::string& shown) {
    const ZT_FILE_STATE writtenState = ZT_FileStateAt(folder, written);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (folder.Rename(written, name, RENAME_NOREPLACE)) {
            return Placed(folder, name, writtenState, placed);
        }
        if (Unsupported(errno)) {
            return ReplaceAfterALook(folder, written, name, known, keep, writtenState, placed);
        }
        if (errno != EEXIST) {
            return Drop(folder, written);
        }
        // Looked at before the exchange, which changes the change time of what it moves.
        const ZT_FILE_STATE there = ZT_FileStateAt(folder, name);
        if (!folder.Rename(written, name, RENAME_EXCHANGE)) {
            if (errno == ENOENT) {
                continue; // gone meanwhile: nothing there to replace
            }
            if (Unsupported(errno)) {
                return ReplaceAfterALook(folder, written, name, known, keep, writtenState, placed);
            }
            return Drop(folder, written);
        }
        // What stood at name now has written's name, and the written file name's. It is the one
        // known when it was so just before, and no other entry took the name meanwhile.
        if (there == known && ZT_FileStateAt(folder, written).SameEntry(there)) {
            folder.Remove(written);
            return Placed(folder, name, writtenState, placed);
        }
        if (keep(written)) {
            return Placed(folder, name, writtenState, placed);
        }
        // Not kept: it takes its name back, and the written file goes.
        if (folder.Rename(written, name, RENAME_EXCHANGE)) {
            errno = EEXIST;
            return Drop(folder, written);
        }
        ZT_LogLine(hvn::LogKind::Error, "what stood at " + shown + " could not be put back: it is left as " + written);
        errno = EEXIST;
        return false;
    }
    errno = EEXIST;
    return Drop(folder, written);
}
