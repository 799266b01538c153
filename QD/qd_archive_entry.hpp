#pragma once
// The on-disk layout of a data archive (all words little-endian):
//   offset 0   uint32  not read by the player (written as 0)
//   offset 4   uint32  check word, equal to the entry count
//   offset 8   uint32  entry count n
//   offset 12  uint32  kept with the archive, not used by the player (written as 0)
//   offset 16  n QD_ARCHIVE_ENTRY records, then the entry data at the offsets they give.
// Every byte of entry data is stored inverted (bitwise NOT); header and directory are not.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "archive words are read in place");

struct QD_ARCHIVE_ENTRY {
    std::uint32_t key = 0;    // QD_NameHash of the entry's file name
    std::uint32_t size = 0;   // bytes of entry data
    std::uint32_t size2 = 0;  // second size, not used when loading
    std::uint32_t offset = 0; // from the start of the file
    std::uint32_t flags = 0;  // not used when loading
};
static_assert(sizeof(QD_ARCHIVE_ENTRY) == 20);

inline constexpr std::size_t QD_ARCHIVE_HEADER_SIZE = 16;

// Entry data is stored inverted; inverting again restores it. Eight bytes a step: entries run to
// tens of megabytes.
inline void QD_InvertBytes(std::uint8_t* data, std::size_t size) noexcept {
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        word = ~word;
        std::memcpy(data + i, &word, 8);
    }
    for (; i < size; ++i) data[i] = static_cast<std::uint8_t>(~data[i]);
}
