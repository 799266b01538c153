/*
 * Holds one descriptor from Open until Close or destruction and reads by absolute offset with
 * pread, so no file position carries over between calls.
 */
#include "QD/qd_file_reader.hpp"

#include <unistd.h>

#include <cerrno>

#include "framework/core/io/regular_file.hpp"

bool QD_FILE_READER::Open(const char* path) {
    // Closing first releases an earlier descriptor and leaves the reader closed, with size 0, if
    // this open fails.
    Close();
    const hvn::FileSystem::RegularFile file = hvn::FileSystem::OpenRegularFile(path);
    if (file.fd < 0) return false;
    m_fd = file.fd;
    m_size = static_cast<std::uint64_t>(file.size);
    return true;
}

void QD_FILE_READER::Close() noexcept {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_size = 0;
}

bool QD_FILE_READER::ReadAt(std::uint64_t offset, void* destination, std::size_t size) const {
    if (m_fd < 0) return false;
    auto* out = static_cast<unsigned char*>(destination);
    while (size > 0) {
        const ssize_t got = ::pread(m_fd, out, size, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) return false; // the file ended first
        out += got;
        // pread may return less than asked: 60 of 100 bytes leaves 40 to read at offset + 60.
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}
