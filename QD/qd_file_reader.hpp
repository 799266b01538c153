#pragma once
// A read-only regular file for the archive layer: positioned reads that report short reads.
// Directories and other non-regular files do not open.
#include <cstddef>
#include <cstdint>

class QD_FILE_READER {
public:
    QD_FILE_READER() = default;
    explicit QD_FILE_READER(const char* path) { Open(path); }
    QD_FILE_READER(const QD_FILE_READER&) = delete;
    QD_FILE_READER& operator=(const QD_FILE_READER&) = delete;
    ~QD_FILE_READER() { Close(); }

    bool Open(const char* path);
    void Close() noexcept;
    bool IsOpen() const noexcept { return m_fd >= 0; }
    // Size when opened.
    std::uint64_t Size() const noexcept { return m_size; }
    // Reads exactly `size` bytes at `offset`; false on an error or when the file ends first.
    bool ReadAt(std::uint64_t offset, void* destination, std::size_t size) const;

private:
    int m_fd = -1;
    std::uint64_t m_size = 0;
};
