#pragma once
// Damages the first codebook of an Ogg Vorbis file's setup header the way a crafted file does,
// keeping every page's checksum right so that the damage reaches the decoder.
#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace hvn::test {

enum class CodebookDamage { NoDimensions, NoEntries };

// Sets the first codebook's dimension or entry count to 0. False when no setup header is found
// (it must begin on a page of its own or after the comment header, as libvorbis writes it).
inline bool DamageFirstCodebook(std::vector<std::uint8_t>& file, CodebookDamage damage) {
    constexpr std::string_view kSetup("\x05vorbis", 7);
    for (std::size_t at = 0; at + 27 <= file.size();) {
        if (std::memcmp(&file[at], "OggS", 4) != 0) return false;
        const std::size_t segments = file[at + 26];
        const std::size_t headerLength = 27 + segments;
        if (at + headerLength > file.size()) return false;
        std::size_t bodyLength = 0;
        for (std::size_t i = 0; i < segments; ++i) bodyLength += file[at + 27 + i];
        if (at + headerLength + bodyLength > file.size()) return false;
        std::uint8_t* body = &file[at + headerLength];
        const std::string_view text(reinterpret_cast<const char*>(body), bodyLength);
        if (const std::size_t setup = text.find(kSetup); setup != std::string_view::npos) {
            // After the type and name: the book count (8 bits), the sync (24), the dimension (16)
            // and the entry count (24), each starting on a byte here.
            const std::size_t field = setup + 7 + 1 + 3 + (damage == CodebookDamage::NoDimensions ? 0 : 2);
            const std::size_t width = damage == CodebookDamage::NoDimensions ? 2 : 3;
            if (field + width > bodyLength) return false;
            std::memset(body + field, 0, width);
            ogg_page page{&file[at], static_cast<long>(headerLength), body, static_cast<long>(bodyLength)};
            ogg_page_checksum_set(&page);
            return true;
        }
        at += headerLength + bodyLength;
    }
    return false;
}

} // namespace hvn::test
