#pragma once
// Damages the first or last codebook of an Ogg Vorbis file's setup header the way a crafted file does,
// keeping the page's checksum right so that the damage reaches the decoder.
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include <ogg/ogg.h>

#include "tests/support/ogg_pages.hpp"

namespace hvn::test {

// NoCode changes the first code length of an unordered book, so that the lengths no longer fill
// the code tree; the book keeps its size in bits.
enum class CodebookDamage { NoDimensions, NoEntries, NoCode };

// Where the setup header begins in the page's body, or npos.
inline std::size_t SetupHeaderIn(const OggPageBytes& page) {
    const std::string_view text(reinterpret_cast<const char*>(page.body), page.bodyLength);
    return text.find(std::string_view("\x05vorbis", 7));
}

enum class WhichCodebook { First, Last };

inline long BitCount(long v) {
    long n = 0;
    for (; v > 0; v >>= 1) ++n;
    return n;
}

// The largest r with r^dim <= entries: the value count of a lookup type 1 codebook.
inline long Lookup1Values(long entries, long dim) {
    const auto fits = [&](long r) {
        long product = 1;
        for (long d = 0; d < dim && product <= entries; ++d) product *= r;
        return product <= entries;
    };
    long r = 0;
    while (dim > 0 && fits(r + 1)) ++r;
    return r;
}

// The bit where the setup header's last codebook begins, walking the books as libvorbis reads
// them; -1 when they break the format.
inline long LastCodebookBit(unsigned char* setup, long bytes) {
    oggpack_buffer b;
    oggpack_readinit(&b, setup, bytes);
    oggpack_adv(&b, 7 * 8);
    const long books = oggpack_read(&b, 8) + 1;
    long start = -1;
    for (long book = 0; book < books; ++book) {
        start = oggpack_bits(&b);
        if (oggpack_read(&b, 24) != 0x564342) return -1;
        const long dim = oggpack_read(&b, 16);
        const long entries = oggpack_read(&b, 24);
        if (oggpack_read(&b, 1) == 1) { // ordered: runs of entries per length
            oggpack_adv(&b, 5);
            for (long current = 0; current < entries;) {
                const long run = oggpack_read(&b, static_cast<int>(BitCount(entries - current)));
                if (run < 0) return -1;
                current += run;
            }
        } else {
            const bool sparse = oggpack_read(&b, 1) == 1;
            for (long entry = 0; entry < entries; ++entry) {
                if (!sparse || oggpack_read(&b, 1) == 1) oggpack_adv(&b, 5);
            }
        }
        const long lookup = oggpack_read(&b, 4);
        if (lookup == 1 || lookup == 2) {
            oggpack_adv(&b, 32 + 32); // minimum and delta
            const long valueBits = oggpack_read(&b, 4) + 1;
            oggpack_adv(&b, 1);
            oggpack_adv(&b, static_cast<int>((lookup == 1 ? Lookup1Values(entries, dim) : entries * dim) * valueBits));
        } else if (lookup != 0) {
            return -1;
        }
    }
    return start;
}

// Damages the first or last codebook. False when no setup header is found (it must begin on a
// page of its own or after the comment header, as libvorbis writes it), its books cannot be
// walked or the book cannot take the damage.
inline bool DamageCodebook(std::vector<std::uint8_t>& file, CodebookDamage damage,
                           WhichCodebook which = WhichCodebook::First) {
    return ForEachOggPage(file, [&](const OggPageBytes& page) {
        const std::size_t setup = SetupHeaderIn(page);
        if (setup == std::string_view::npos) return false;
        unsigned char* const header = page.body + setup;
        const long bits = static_cast<long>(page.bodyLength - setup) * 8;
        // Bits are packed from the low bit of each byte.
        const auto bit = [&](long at) { return (header[at / 8] >> (at % 8)) & 1; };
        const auto flip = [&](long at) { header[at / 8] = static_cast<unsigned char>(header[at / 8] ^ (1u << (at % 8))); };
        // After the type and name: the book count (8 bits); each book begins with the sync (24),
        // the dimension (16) and the entry count (24), then whether it is ordered (1) and, when
        // not, sparse (1), followed by its code lengths (5 each, after a bit of presence when sparse).
        const long book = which == WhichCodebook::First ? (7 + 1) * 8 : LastCodebookBit(header, bits / 8);
        if (book < 0 || book + 24 + 16 + 24 + 8 > bits) return false;
        long field = book + 24, width = 16;
        if (damage == CodebookDamage::NoEntries) {
            field += 16;
            width = 24;
        } else if (damage == CodebookDamage::NoCode) {
            const long ordered = book + 24 + 16 + 24;
            if (bit(ordered) != 0) return false;
            const bool sparse = bit(ordered + 1) != 0;
            if (sparse && bit(ordered + 2) == 0) return false;
            flip(ordered + 2 + (sparse ? 1 : 0)); // the lowest bit of the first length
            page.setChecksum();
            return true;
        }
        for (long at = field; at < field + width; ++at) {
            if (bit(at) != 0) flip(at);
        }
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
