#pragma once
// Replacing a file only with a complete new one: the content goes to a new file beside the
// target, which takes the target's name once it is written whole. A failed write leaves the old
// file (or none) and no partial file.
#include <cstddef>
#include <functional>
#include <optional>

#include <string_view>

#include "framework/core/io/file_path.hpp"
#include "framework/core/io/folder_handle.hpp"

namespace hvn::FileSystem {

struct AtomicWriteOptions {
    // Missing parent folders are made; off, a missing folder fails the write.
    bool createFolders = true;
    // Permission bits of the file, less the process's umask, whether it is new or replaced. Unset,
    // the file is left as a plain open would leave it: a new one gets 0666 less the umask, a
    // replaced one keeps its permission bits. A file only its owner may read asks for 0600.
    std::optional<unsigned> mode;
    // After the rename the folder is flushed to disk too (best effort), so the new name survives a
    // power cut; the write callback flushes the content itself.
    bool syncFolder = false;
    // The descriptor writer's content is flushed to disk before the rename, so that a power cut
    // leaves the old file or the new one whole. Off for a file that need not outlive a crash when
    // its write must be quick: on a busy disk a flush can take seconds.
    bool flushContent = true;
    // The step that gives the written temporary the target's name, in place of a plain rename
    // (which replaces whatever stands there): for a writer that replaces only what it expects
    // there. True when the target holds the written file. False (errno set) fails the write at
    // Replace; the temporary is then left to this step, which removes it or keeps what it holds.
    std::function<bool(const FilePath& temporaryPath, const FilePath& path)> replace;
};

// Why a write failed: the step, the system's error number at that step (0 when a path writer
// said false; the errno a descriptor writer left when it said false) and the temporary file's path
// (the one tried, when it could not be made). Flush is the descriptor writer's fsync and close;
// Replace is giving the written file a replaced file's mode, and the rename.
struct AtomicWriteFailure {
    enum class Step { Create, Write, Flush, Replace };
    Step step = Step::Create;
    int code = 0;
    FilePath temporaryPath;
};

// write(temporaryPath) fills the temporary file, which exists and is empty, and says whether it
// succeeded. False when the temporary cannot be made, write fails or the rename does; failure,
// when given, then says which.
bool WriteAtomically(FilePathView path, const std::function<bool(const FilePath& temporaryPath)>& write,
                     const AtomicWriteOptions& options = {}, AtomicWriteFailure* failure = nullptr);

// write(fd) fills the temporary file through the descriptor it was made with (exclusively: never an
// existing file or link), so no writer opens it again by name; the content is then flushed to disk
// (unless options say not) and the descriptor closed before the rename. False, with failure as
// above, when a step fails.
bool WriteAtomically(FilePathView path, const std::function<bool(int fd)>& write,
                     const AtomicWriteOptions& options = {}, AtomicWriteFailure* failure = nullptr);

// The descriptor writer's write within a held folder (FolderHandle): the temporary
// "<name>.part-<pid>-<n>" is made there (openat, exclusively), a replaced file's mode read there
// (fstatat, not followed), and the written file renamed to name there (renameat), so that no part
// of a path is walked again and a link or a swap on the way is never gone through. options.replace
// is given the two names in the folder; createFolders is not looked at (the folder is held). The
// failure's temporaryPath is the temporary's name.
bool WriteAtomicallyIn(const FolderHandle& folder, std::string_view name, const std::function<bool(int fd)>& write,
                       const AtomicWriteOptions& options = {}, AtomicWriteFailure* failure = nullptr);

// Writes all count bytes to fd, again after an interrupted write: what a writer given to
// WriteAtomically does with its temporary file. False when the system refuses (errno says why).
bool WriteAll(int fd, const void* bytes, std::size_t count);

} // namespace hvn::FileSystem
