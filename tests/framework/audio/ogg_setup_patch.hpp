#pragma once
// Damages the first codebook of an Ogg Vorbis file's setup header the way a crafted file does,
// keeping the page's checksum right so that the damage reaches the decoder.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "tests/support/ogg_pages.hpp"

namespace hvn::test {

enum class CodebookDamage { NoDimensions, NoEntries };

// Where the setup header begins in the page's body, or npos.
inline std::size_t SetupHeaderIn(const OggPageBytes& page) {
    const std::string_view text(reinterpret_cast<const char*>(page.body), page.bodyLength);
    return text.find(std::string_view("\x05vorbis", 7));
}

// Sets the first codebook's dimension or entry count to 0. False when no setup header is found
// (it must begin on a page of its own or after the comment header, as libvorbis writes it).
inline bool DamageFirstCodebook(std::vector<std::uint8_t>& file, CodebookDamage damage) {
    return ForEachOggPage(file, [&](const OggPageBytes& page) {
        const std::size_t setup = SetupHeaderIn(page);
        if (setup == std::string_view::npos) return false;
        // After the type and name: the book count (8 bits), the sync (24), the dimension (16)
        // and the entry count (24), each starting on a byte here.
        const std::size_t field = setup + 7 + 1 + 3 + (damage == CodebookDamage::NoDimensions ? 0 : 2);
        const std::size_t width = damage == CodebookDamage::NoDimensions ? 2 : 3;
        if (field + width > page.bodyLength) return false;
        std::memset(page.body + field, 0, width);
        page.setChecksum();
        return true;
    });
}

// Puts bytes that begin no page right before the page that holds the setup header. False when
// no setup header is found.
inline bool InsertBeforeSetupPage(std::vector<std::uint8_t>& file, std::string_view bytes) {
    std::size_t at = 0;
    const bool found = ForEachOggPage(file, [&](const OggPageBytes& page) {
        at = static_cast<std::size_t>(page.header - file.data());
        return SetupHeaderIn(page) != std::string_view::npos;
    });
    if (found) file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
    return found;
}

} // namespace hvn::test
