/*
 * Opens folders as descriptors and does file work through them by single names, so a path is not
 * resolved again after the folder is held. A handle comes from opening the current folder or a
 * user's path, where links are followed, or from walking down from another handle one part at a
 * time, where they are not. Each handle owns one descriptor, passed on by move and closed once.
 * Failures come back as an invalid handle, -1 or false with the reason in errno, so cleanup steps
 * take care to keep errno. One mutex-guarded handle to the working folder is shared by the whole
 * process.
 */
#include "framework/core/io/folder_handle.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <cstdio>
#include <utility>

namespace hvn::FileSystem {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Whether the kernel has openat2; learnt at the first call (ENOSYS on kernels before 5.6, or a
// seccomp filter that refuses it).
std::atomic<bool> s_noOpenat2{false};

// One part beneath dir, a link never followed; -1 with errno when not.
int OpenPart(int dir, const std::string& part) {
    if (!s_noOpenat2) {
        // Zero-filled because openat2 fails with EINVAL when mode is set without a creating flag.
        open_how how{};
        how.flags = static_cast<std::uint64_t>(kFolderFlags);
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        long fd = 0;
        // EAGAIN: a rename elsewhere raced the walk; tried again a few times.
        int tries = 0;
        do {
            fd = ::syscall(SYS_openat2, dir, part.c_str(), &how, sizeof how);
        } while (fd < 0 && (errno == EINTR || (errno == EAGAIN && ++tries < 64)));
        // Other errors are the answer for this part and go back as they are: OpenBeneath creates
        // on ENOENT and looks closer on ENOTDIR. Only a refused call itself falls through to
        // openat, and the flag then spares later calls the attempt.
        if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) {
            return static_cast<int>(fd);
        }
        s_noOpenat2 = true;
    }
    int fd = -1;
    do {
        // O_NOFOLLOW guards only the last component of a path, which is enough here because part
        // holds no '/'.
        fd = ::openat(dir, part.c_str(), kFolderFlags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

FolderHandle::~FolderHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

FolderHandle FolderHandle::Current() { return FolderHandle(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); }

FolderHandle FolderHandle::OpenNamed(const std::string& path, bool create) {
    if (path.empty()) {
        errno = ENOENT;
        return {};
    }
    FolderHandle folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // Only ENOENT leads to creation; a file in the way or a denied folder is returned as an
    // invalid handle.
    if (folder.Valid() || errno != ENOENT || !create) return folder;
    // Made part by part from the first one there, each part as the user's path names it.
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        FolderHandle here = Current();
        return here.Valid() ? here.OpenBeneath(path, true) : FolderHandle();
    }
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    // Recurses upward until a folder opens or no '/' is left. For "a/b/c" with only "a" there, the
    // call for "a/b" opens "a" and makes "b", then this one makes "c". With "a/b/" the last part
    // is empty and the parent is already the answer.
    FolderHandle above = OpenNamed(parent, true);
    if (!above.Valid()) return {};
    const std::string last = path.substr(slash + 1);
    if (last.empty() || last == ".") return above;
    // EEXIST is accepted since another process may have made the folder meanwhile; the open below
    // still fails if the name is not a folder.
    if (::mkdirat(above.Fd(), last.c_str(), 0777) != 0 && errno != EEXIST) return {};
    return FolderHandle(::openat(above.Fd(), last.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool FolderHandle::IsName(std::string_view name) noexcept {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

FolderHandle FolderHandle::OpenBeneath(std::string_view relative, bool create, std::string* stopped) const {
    if (!Valid()) {
        errno = EBADF;
        return {};
    }
    int dir = m_fd;
    FolderHandle held;
    std::string walked;
    std::size_t start = 0;
    // The bound is <= so that an empty last part also ends the walk: "a//b" has size 4 and start
    // runs 0, 2, 3, 5, giving "a", "" and "b".
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string part(relative.substr(start, end - start));
        start = end + 1;
        if (part.empty() || part == ".") continue;
        walked += walked.empty() ? part : "/" + part;
        const auto fail = [&](int code) {
            // errno is set last, so that copying the string cannot disturb it.
            if (stopped != nullptr) *stopped = walked;
            errno = code;
            return FolderHandle();
        };
        if (part == ".." || part.find('\0') != std::string::npos) return fail(EXDEV);
        int fd = OpenPart(dir, part);
        if (fd < 0 && errno == ENOENT && create) {
            if (::mkdirat(dir, part.c_str(), 0777) != 0 && errno != EEXIST) return fail(errno);
            // Opened by the same rules even after EEXIST, so a link that took the name in between
            // is not followed.
            fd = OpenPart(dir, part);
        }
        // O_NOFOLLOW with O_DIRECTORY says ENOTDIR for a link: told apart by a look. A folder there
        // at the look was something else at the open (a folder and a link swapped in turn): opened
        // again, a few times.
        int code = errno;
        // The error is kept in code because fstatat overwrites errno. A link turns it into ELOOP,
        // a plain file leaves ENOTDIR, and a folder is reopened at most 16 times.
        for (int tries = 0; fd < 0 && code == ENOTDIR; ++tries) {
            struct stat info {};
            if (::fstatat(dir, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) break;
            if (S_ISLNK(info.st_mode)) {
                code = ELOOP;
            } else if (S_ISDIR(info.st_mode) && tries < 16) {
                fd = OpenPart(dir, part);
                code = errno;
                continue;
            }
            break;
        }
        if (fd < 0) {
            return fail(code);
        }
        // The child is already open when the assignment closes its parent, and dir must then move
        // to the new number. m_fd itself is never closed here, as held owns only the folders below
        // it.
        held = FolderHandle(fd);
        dir = held.Fd();
    }
    // Not valid only when no part was walked, as for "", "." or "/". A leading '/' is just an
    // empty part, so "/a" means "a" beneath this folder.
    if (held.Valid()) return held;
    // Nothing beneath: the folder itself, held again.
    const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    return FolderHandle(fd);
}

int FolderHandle::Open(std::string_view name, int flags, unsigned mode) const {
    if (!IsName(name)) {
        errno = EINVAL;
        return -1;
    }
    // A string_view need not end in NUL, which the system call requires.
    const std::string text(name);
    int fd = -1;
    do {
        fd = ::openat(m_fd, text.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool FolderHandle::Stat(std::string_view name, struct stat& info) const {
    if (!IsName(name)) {
        errno = EINVAL;
        return false;
    }
    return ::fstatat(m_fd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

bool FolderHandle::StatSelf(struct stat& info) const { return ::fstat(m_fd, &info) == 0; }

bool FolderHandle::Rename(std::string_view from, std::string_view to, unsigned flags) const {
    if (!IsName(from) || !IsName(to)) {
        errno = EINVAL;
        return false;
    }
    const std::string a(from);
    const std::string b(to);
    // Without flags an existing target is replaced; renameat2 is called only when flags ask for
    // something else.
    if (flags == 0) return ::renameat(m_fd, a.c_str(), m_fd, b.c_str()) == 0;
    return ::renameat2(m_fd, a.c_str(), m_fd, b.c_str(), flags) == 0;
}

bool FolderHandle::Link(std::string_view from, std::string_view to) const {
    if (!IsName(from) || !IsName(to)) {
        errno = EINVAL;
        return false;
    }
    return ::linkat(m_fd, std::string(from).c_str(), m_fd, std::string(to).c_str(), 0) == 0;
}

bool FolderHandle::Remove(std::string_view name) const {
    if (!IsName(name)) {
        errno = EINVAL;
        return false;
    }
    return ::unlinkat(m_fd, std::string(name).c_str(), 0) == 0;
}

bool FolderHandle::MakeFolder(std::string_view name, unsigned mode) const {
    if (!IsName(name)) {
        errno = EINVAL;
        return false;
    }
    // Unlike in OpenBeneath, a name already there is a failure (EEXIST).
    return ::mkdirat(m_fd, std::string(name).c_str(), static_cast<mode_t>(mode)) == 0;
}

bool FolderHandle::List(const std::function<bool(std::string_view name, unsigned char type)>& visit) const {
    // A listing of its own: the held descriptor's position is left alone.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // On success the stream owns fd and closedir closes it; on failure it must be closed by hand.
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int code = errno;
        ::close(fd);
        errno = code;
        return false;
    }
    bool ok = true;
    for (;;) {
        // readdir returns null both at the end and on error, and only errno tells them apart. It
        // is cleared every round because visit may have changed it.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            ok = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // Stopping early leaves ok true, so the caller cannot tell it from a full listing. The
        // name points into the stream's entry, so visit must copy it to keep it.
        if (!visit(name, entry->d_type)) break;
    }
    const int code = errno;
    ::closedir(dir);
    errno = code;
    return ok;
}

SharedFolder RunFolder() {
    static std::mutex s_mutex;
    static SharedFolder s_folder;
    std::lock_guard lock(s_mutex);
    struct stat held {};
    struct stat now {};
    // The process's own folder is a reference the kernel holds, not a name: "." is the same folder
    // until a chdir, whatever is renamed meanwhile.
    if (s_folder != nullptr && s_folder->StatSelf(held) && ::stat(".", &now) == 0 && held.st_dev == now.st_dev &&
        held.st_ino == now.st_ino) {
        return s_folder;
    }
    FolderHandle current = FolderHandle::Current();
    if (!current.Valid()) return nullptr;
    s_folder = std::make_shared<const FolderHandle>(std::move(current));
    return s_folder;
}

void FolderHandle::Sync() const noexcept {
    // Syncing a folder makes the names created, renamed or removed in it durable; a file's
    // contents need an fsync of their own.
    if (m_fd >= 0) ::fsync(m_fd);
}

} // namespace hvn::FileSystem
