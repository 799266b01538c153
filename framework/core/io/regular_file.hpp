#pragma once
// Opening a file the program reads, without ever waiting on it. A plain open of a FIFO waits for
// a writer, and one of a device may wait for the device, so the open is non-blocking; what it
// opened is then kept only when it is a regular file.
#include <cstddef>
#include <string_view>

#include "framework/core/base/types.hpp"
#include "framework/core/io/folder_handle.hpp"

namespace hvn::FileSystem {

struct RegularFile {
    int fd = -1;    // open for reading (close-on-exec, blocking again for its reads), or -1
    int64 size = 0; // the file's size in bytes, when fd is open
    int error = 0;  // when fd is -1: the open's or fstat's errno, or 0 when the path is not a regular file
};

// Opens path (native, UTF-8) for reading. Never blocks: a FIFO, a socket, a device or a folder
// is refused at once with error 0, as the callers refuse a file they cannot read. The caller
// closes fd.
RegularFile OpenRegularFile(const char* path);
// The same for the one name in a held folder, never following a link there (a link is not a
// regular file: error 0).
RegularFile OpenRegularFileIn(const FolderHandle& folder, std::string_view name);

// Reads exactly count bytes from fd's position, again after EINTR. False when the file ends
// first (errno then 0) or a read fails (errno then says why).
bool ReadAll(int fd, void* bytes, std::size_t count);

} // namespace hvn::FileSystem
