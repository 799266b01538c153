#pragma once
// A file of `size` bytes that begins with `head` and holds no blocks beyond it (ftruncate), so a
// test can show a file of gigabytes being refused without writing them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hvn::test {

inline bool WriteSparseFile(const std::string& path, const std::vector<std::uint8_t>& head, std::uint64_t size) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool ok = ::write(fd, head.data(), head.size()) == static_cast<ssize_t>(head.size()) &&
                    ::ftruncate(fd, static_cast<off_t>(size)) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace hvn::test
