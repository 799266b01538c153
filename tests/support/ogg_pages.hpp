#pragma once
// Whole Ogg pages in a file's bytes, for tests and fuzz targets that change a file and keep its
// pages' checksums right, so that the change reaches the decoder instead of failing the page check.
#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace hvn::test {

// A page of the file: the header with its segment table, then the body.
struct OggPageBytes {
    std::uint8_t* header;
    std::size_t headerLength;
    std::uint8_t* body;
    std::size_t bodyLength;

    // Sets the page's checksum from its bytes as they now are.
    void setChecksum() const {
        ogg_page page{header, static_cast<long>(headerLength), body, static_cast<long>(bodyLength)};
        ogg_page_checksum_set(&page);
    }
};

// Calls visit(OggPageBytes) for each whole page, in order, stepping over bytes that begin no page
// ("OggS", a 27-byte header whose last byte counts the segments, the segment table, the
// segments); stops at a page cut short, or when visit returns true. True when a visit did.
template <class Visit>
bool ForEachOggPage(std::vector<std::uint8_t>& file, Visit visit) {
    constexpr std::size_t kHeader = 27;
    for (std::size_t at = 0; at + kHeader <= file.size();) {
        if (std::memcmp(&file[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t segments = file[at + 26];
        const std::size_t headerLength = kHeader + segments;
        if (at + headerLength > file.size()) return false;
        std::size_t bodyLength = 0;
        for (std::size_t i = 0; i < segments; ++i) bodyLength += file[at + kHeader + i];
        if (at + headerLength + bodyLength > file.size()) return false;
        if (visit(OggPageBytes{&file[at], headerLength, &file[at + headerLength], bodyLength})) return true;
        at += headerLength + bodyLength;
    }
    return false;
}

// Sets the checksum of each whole page, so that changed bytes reach the decoder.
inline void SetPageChecksums(std::vector<std::uint8_t>& file) {
    ForEachOggPage(file, [](const OggPageBytes& page) {
        page.setChecksum();
        return false;
    });
}

} // namespace hvn::test
