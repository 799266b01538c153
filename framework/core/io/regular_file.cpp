#include "framework/core/io/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hvn::FileSystem {

namespace {

RegularFile Opened(int fd) {
    RegularFile file;
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return file;
    }
    // Most file systems ignore the flag for a regular file; cleared, so that none can answer a
    // read with EAGAIN, which the readers (streams among them) do not expect.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        file.error = errno;
        ::close(fd);
        return file;
    }
    file.fd = fd;
    file.size = static_cast<int64>(info.st_size);
    return file;
}

} // namespace

RegularFile OpenRegularFile(const char* path) {
    int fd;
    // O_NOCTTY: a terminal named by the data must not become the process's.
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    return Opened(fd);
}

RegularFile OpenRegularFileIn(const FolderHandle& folder, std::string_view name) {
    const int fd = folder.Open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0 && errno == ELOOP) {
        return {}; // a link: not a regular file, and never followed
    }
    return Opened(fd);
}

bool ReadAll(int fd, void* bytes, std::size_t count) {
    auto* out = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        const ssize_t got = ::read(fd, out, count);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) errno = 0;
        if (got <= 0) return false;
        out += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace hvn::FileSystem
