#include "framework/core/io/atomic_write.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn::FileSystem {

namespace {

// A new empty file "<name>.part-<pid>-<n>" in folder, made exclusively (never an existing file
// or link). False with errno set when none could be made; path is then the last name tried.
bool CreateTemporary(const FilePath& folder, const FilePath& name, unsigned mode, FilePath& path) {
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + name + U".part-" + Unicode::FromUTF8(std::to_string(::getpid())) + U"-" +
               Unicode::FromUTF8(std::to_string(s_counter++));
        const int fd = ::open(Unicode::ToUTF8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

void SyncFolder(const FilePath& folder) noexcept {
    const std::string name = folder.empty() ? std::string(".") : Unicode::ToUTF8(folder);
    const int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd); // best effort: the rename itself has already succeeded
        ::close(fd);
    }
}

} // namespace

bool WriteAtomically(FilePathView path, const std::function<bool(const FilePath& temporaryPath)>& write,
                     const AtomicWriteOptions& options, AtomicWriteFailure* failure) {
    AtomicWriteFailure ignored;
    AtomicWriteFailure& result = failure != nullptr ? *failure : ignored;
    result = {};
    if (path.empty()) {
        result.code = ENOENT;
        return false;
    }
    FilePath fullPath;
    FilePath folder = ParentPath(path, 0, &fullPath);
    if (!folder.empty() && !folder.endsWith(U'/')) folder.push_back(U'/');
    errno = 0;
    if (options.createFolders && !folder.empty() && !Exists(folder) && !CreateDirectories(folder)) {
        result.code = errno != 0 ? errno : ENOENT;
        return false;
    }
    if (!CreateTemporary(folder, FileName(fullPath), options.mode, result.temporaryPath)) {
        result.code = errno;
        return false;
    }
    if (!write(result.temporaryPath)) {
        result.step = AtomicWriteFailure::Step::Write;
    } else if (std::rename(Unicode::ToUTF8(result.temporaryPath).c_str(), Unicode::ToUTF8(fullPath).c_str()) != 0) {
        result.step = AtomicWriteFailure::Step::Replace;
        result.code = errno;
    } else {
        if (options.syncFolder) SyncFolder(folder);
        return true;
    }
    Remove(result.temporaryPath, false);
    return false;
}

bool WriteAll(int fd, const void* bytes, std::size_t count) {
    const auto* in = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t written = ::write(fd, in, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        in += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace hvn::FileSystem
