#include "framework/core/io/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "framework/core/io/file_system.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn::FileSystem {

namespace {

// A new empty file "<name>.part-<pid>-<n>" in folder, made exclusively (never an existing file
// or link), open for writing. -1 with errno set when none could be made; path is then the last
// name tried.
int CreateTemporary(const FilePath& folder, const FilePath& name, unsigned mode, FilePath& path) {
    static std::atomic<unsigned> s_counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = folder + name + U".part-" + Unicode::FromUTF8(std::to_string(::getpid())) + U"-" +
               Unicode::FromUTF8(std::to_string(s_counter++));
        const int fd = ::open(Unicode::ToUTF8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Closes the temporary's descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    // close's own result: a delayed write error can show only here. True when already closed.
    bool close() {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Writes the temporary `fd` holds, gives it the mode kept from the file it replaces and closes
// it: false with the step that failed and its errno in `result`.
bool FillTemporary(Descriptor& fd, const std::function<bool(int fd)>& write, std::optional<mode_t> kept,
                   const AtomicWriteOptions& options, AtomicWriteFailure& result) {
    errno = 0;
    if (!write(fd.get())) {
        result.step = AtomicWriteFailure::Step::Write;
    } else if (kept && ::fchmod(fd.get(), *kept) != 0) {
        result.step = AtomicWriteFailure::Step::Replace;
    } else if ((options.flushContent && ::fsync(fd.get()) != 0) || !fd.close()) {
        result.step = AtomicWriteFailure::Step::Flush;
    } else {
        return true;
    }
    result.code = errno;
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

// The permission bits the written file takes before the rename: a replaced regular file's own,
// when the options leave the mode to the file. None when the mode the temporary was made with
// stands.
std::optional<mode_t> KeptMode(const FilePath& fullPath, const AtomicWriteOptions& options) {
    struct stat info {};
    if (options.mode || ::stat(Unicode::ToUTF8(fullPath).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return info.st_mode & 0777;
}

// The folder made as asked and the temporary created in it, open; -1 with result filled when not.
// A temporary that will take a replaced file's mode is made for its owner alone until then (a
// read-only mode would keep a path writer out of it).
int Begin(FilePathView path, const AtomicWriteOptions& options, AtomicWriteFailure& result, FilePath& fullPath,
          FilePath& folder, std::optional<mode_t>& kept) {
    result = {};
    if (path.empty()) {
        result.code = ENOENT;
        return -1;
    }
    folder = ParentPath(path, 0, &fullPath);
    if (!folder.empty() && !folder.endsWith(U'/')) folder.push_back(U'/');
    errno = 0;
    std::error_code looked;
    if (options.createFolders && !folder.empty() && !Exists(folder, looked)) {
        // A folder that cannot be looked at (a link loop, one that cannot be searched) is not made.
        if (looked) {
            result.code = looked.value();
            return -1;
        }
        if (!CreateDirectories(folder)) {
            result.code = errno != 0 ? errno : ENOENT;
            return -1;
        }
    }
    kept = KeptMode(fullPath, options);
    const unsigned mode = kept ? 0600 : options.mode.value_or(0666);
    const int fd = CreateTemporary(folder, FileName(fullPath), mode, result.temporaryPath);
    if (fd < 0) result.code = errno;
    return fd;
}

// The written temporary takes the target's name (through the options' step when given); the
// temporary goes when a plain rename cannot give it.
bool Replace(const FilePath& fullPath, const FilePath& folder, const AtomicWriteOptions& options,
             AtomicWriteFailure& result) {
    if (options.replace) {
        errno = 0;
        if (!options.replace(result.temporaryPath, fullPath)) {
            result.step = AtomicWriteFailure::Step::Replace;
            result.code = errno;
            return false;
        }
    } else if (std::rename(Unicode::ToUTF8(result.temporaryPath).c_str(), Unicode::ToUTF8(fullPath).c_str()) != 0) {
        result.step = AtomicWriteFailure::Step::Replace;
        result.code = errno;
        Remove(result.temporaryPath, false);
        return false;
    }
    if (options.syncFolder) SyncFolder(folder);
    return true;
}

} // namespace

bool WriteAtomically(FilePathView path, const std::function<bool(const FilePath& temporaryPath)>& write,
                     const AtomicWriteOptions& options, AtomicWriteFailure* failure) {
    AtomicWriteFailure ignored;
    AtomicWriteFailure& result = failure != nullptr ? *failure : ignored;
    FilePath fullPath;
    FilePath folder;
    std::optional<mode_t> kept;
    const int fd = Begin(path, options, result, fullPath, folder, kept);
    if (fd < 0) return false;
    ::close(fd); // this writer opens the file by its name
    if (!write(result.temporaryPath)) {
        result.step = AtomicWriteFailure::Step::Write;
        Remove(result.temporaryPath, false);
        return false;
    }
    if (kept && ::chmod(Unicode::ToUTF8(result.temporaryPath).c_str(), *kept) != 0) {
        result.step = AtomicWriteFailure::Step::Replace;
        result.code = errno;
        Remove(result.temporaryPath, false);
        return false;
    }
    return Replace(fullPath, folder, options, result);
}

bool WriteAtomically(FilePathView path, const std::function<bool(int fd)>& write, const AtomicWriteOptions& options,
                     AtomicWriteFailure* failure) {
    AtomicWriteFailure ignored;
    AtomicWriteFailure& result = failure != nullptr ? *failure : ignored;
    FilePath fullPath;
    FilePath folder;
    std::optional<mode_t> kept;
    Descriptor fd(Begin(path, options, result, fullPath, folder, kept));
    if (fd.get() < 0) return false;
    if (FillTemporary(fd, write, kept, options, result)) {
        return Replace(fullPath, folder, options, result);
    }
    fd.close();
    Remove(result.temporaryPath, false);
    return false;
}

bool WriteAtomicallyIn(const FolderHandle& folder, std::string_view name, const std::function<bool(int fd)>& write,
                       const AtomicWriteOptions& options, AtomicWriteFailure* failure) {
    AtomicWriteFailure ignored;
    AtomicWriteFailure& result = failure != nullptr ? *failure : ignored;
    result = {};
    if (!folder.Valid() || !FolderHandle::IsName(name)) {
        result.code = folder.Valid() ? EINVAL : EBADF;
        return false;
    }
    std::optional<mode_t> kept;
    struct stat info {};
    if (!options.mode && folder.Stat(name, info) && S_ISREG(info.st_mode)) kept = info.st_mode & 0777;
    const unsigned mode = kept ? 0600 : options.mode.value_or(0666);
    static std::atomic<unsigned> s_counter{0};
    std::string temporary;
    int made = -1;
    for (int attempt = 0; attempt < 100 && made < 0; ++attempt) {
        temporary = std::string(name) + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++);
        made = folder.Open(temporary, O_WRONLY | O_CREAT | O_EXCL, mode);
        if (made < 0 && errno != EEXIST) break;
    }
    result.temporaryPath = Unicode::FromUTF8(temporary);
    if (made < 0) {
        result.code = errno;
        return false;
    }
    Descriptor fd(made);
    if (FillTemporary(fd, write, kept, options, result)) {
        errno = 0;
        const bool replaced = options.replace ? options.replace(result.temporaryPath, Unicode::FromUTF8(std::string(name)))
                                              : folder.Rename(temporary, name);
        if (replaced) {
            if (options.syncFolder) folder.Sync();
            return true;
        }
        result.step = AtomicWriteFailure::Step::Replace;
        result.code = errno;
        // A replace step keeps or removes what it was given itself.
        if (!options.replace) folder.Remove(temporary);
        return false;
    }
    fd.close();
    folder.Remove(temporary);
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
