#pragma once
// A folder held open for the run: what the program writes beneath a folder it reaches through the
// descriptor it opened, never by a path the kernel walks again. A path string is walked anew at
// each use, through whatever stands at its names then (a link an archive brought, a folder another
// user or a sync swapped for one); a held folder stays the folder it was when opened, wherever its
// name goes. Its parts are opened one at a time beneath the folder above, no link followed
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS where the kernel has it, else openat with
// O_NOFOLLOW), and every file in it is reached by its one name (openat, mkdirat, renameat2,
// unlinkat, fstatat without following, fdopendir). A name here is one part, taken byte for byte:
// a backslash in it is a character like any other.
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace hvn::FileSystem {

class FolderHandle {
public:
    FolderHandle() = default;
    // Takes fd, an open folder.
    explicit FolderHandle(int fd) noexcept : m_fd(fd) {}
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool Valid() const noexcept { return m_fd >= 0; }
    int Fd() const noexcept { return m_fd; }

    // The folder the program runs in. Invalid, errno set, when it cannot be opened.
    static FolderHandle Current();
    // A folder named by the user (a path of the user's own: links on it are followed, as the user
    // made them), its missing parts made when create. Invalid, errno set, when not.
    static FolderHandle OpenNamed(const std::string& path, bool create);

    // The folder at relative beneath this one: parts split at '/' only, "" and "." passed over,
    // ".." refused (EXDEV), each opened without following a link (a link on the way: ELOOP; a file:
    // ENOTDIR) and, when create, made when missing (mode 0777 less the umask). Invalid, errno set
    // and *stopped (when given) the parts walked up to the one that failed, when not.
    FolderHandle OpenBeneath(std::string_view relative, bool create, std::string* stopped = nullptr) const;

    // Whether name is one part a folder holds: not empty, no '/', no NUL, neither "." nor "..".
    static bool IsName(std::string_view name) noexcept;

    // The calls on one name in the folder; each refuses a name that is not one part (EINVAL).
    // Open adds O_NOFOLLOW and O_CLOEXEC (-1, errno set, when refused).
    int Open(std::string_view name, int flags, unsigned mode = 0) const;
    // The entry itself, never followed. False, errno set, when it cannot be looked at.
    bool Stat(std::string_view name, struct stat& info) const;
    // The held folder itself.
    bool StatSelf(struct stat& info) const;
    // renameat2 within the folder (flags as renameat2's: RENAME_NOREPLACE, RENAME_EXCHANGE).
    bool Rename(std::string_view from, std::string_view to, unsigned flags = 0) const;
    // A second name for the file from (linkat, not following).
    bool Link(std::string_view from, std::string_view to) const;
    // unlinkat of a name that is not a folder.
    bool Remove(std::string_view name) const;
    bool MakeFolder(std::string_view name, unsigned mode = 0777) const;
    // Every entry's name and its d_type (DT_UNKNOWN when the file system does not say) until visit
    // says false. False, errno set, when the listing fails (visit may have seen some).
    bool List(const std::function<bool(std::string_view name, unsigned char type)>& visit) const;
    // fsync of the folder, best effort.
    void Sync() const noexcept;

private:
    int m_fd = -1;
};

// A held folder shared by the objects that write in it for the run.
using SharedFolder = std::shared_ptr<const FolderHandle>;

// The folder the program runs in (the game's folder), opened at the first call, which the
// programs make at their start, and held: what is written beneath it later goes to that folder
// whatever its name comes to name. Opened again only when the process itself changed its folder
// (chdir: tests do). Null when it could not be opened.
SharedFolder RunFolder();

} // namespace hvn::FileSystem
