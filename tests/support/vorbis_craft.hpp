#pragma once
// Ogg Vorbis files written bit by bit, for tests and fuzz seeds that need headers no encoder
// writes: codebooks of any size, and links of a chain each with its own. A crafted stream has
// blocks of 256 samples, one floor of type 1 without partitions, one residue and one mapping, so
// that its one-byte audio packet 0x00 decodes to 128 frames of silence (the first of a link to
// none).
#include <ogg/ogg.h>

#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace hvn::test {

using OggBytes = std::vector<std::uint8_t>;

// Bits packed from the low bit of each byte up, as Vorbis packs its headers.
class BitWriter {
public:
    BitWriter& put(std::uint64_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (m_used % 8 == 0) m_bytes.push_back(0);
            m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | ((value >> i) & 1) << (m_used % 8));
            ++m_used;
        }
        return *this;
    }
    BitWriter& text(std::string_view s) {
        for (const char c : s) put(static_cast<std::uint8_t>(c), 8);
        return *this;
    }
    OggBytes take() { return m_bytes; }

private:
    OggBytes m_bytes;
    std::uint64_t m_used = 0;
};

// Frames each audio packet of a crafted stream adds: a quarter of each of two 256-sample blocks.
inline constexpr std::int64_t kCraftedPacketFrames = 128;
inline constexpr int kCraftedBlockExponent = 8;

// A codebook of `entries` (at least 2) codes that fill the code tree, in the ordered form: runs of
// lengths L - 1 and L, L the bits of `entries` rounded up, so that any size takes a few bytes.
struct CraftedBook {
    std::uint32_t entries = 2;
    std::uint32_t dim = 1;
    int valueBits = 0; // when not 0, a value of this many bits (all 0) for each dimension of each entry
    bool unused = false; // sparse, with no entry used (as an encoder may write a book it never uses)
};

inline void PutBook(BitWriter& w, const CraftedBook& book) {
    const int length = static_cast<int>(std::bit_width(book.entries - 1)); // L
    const std::uint32_t longer = 2 * book.entries - (std::uint32_t{1} << length);
    const std::uint32_t shorter = book.entries - longer;
    const auto countBits = [](std::uint32_t left) { return static_cast<int>(std::bit_width(left)); };
    if (book.unused) {
        w.put(0x564342, 24).put(book.dim, 16).put(book.entries, 24).put(0, 1).put(1, 1); // unordered, sparse
        for (std::uint32_t i = 0; i < book.entries; ++i) w.put(0, 1);
    } else {
        w.put(0x564342, 24).put(book.dim, 16).put(book.entries, 24).put(1, 1); // ordered
        if (shorter == 0) {
            w.put(static_cast<std::uint64_t>(length - 1), 5).put(book.entries, countBits(book.entries));
        } else {
            w.put(static_cast<std::uint64_t>(length - 2), 5).put(shorter, countBits(book.entries));
            w.put(longer, countBits(book.entries - shorter));
        }
    }
    if (book.valueBits == 0) {
        w.put(0, 4);
        return;
    }
    w.put(2, 4).put(0, 32).put(0, 32).put(static_cast<std::uint64_t>(book.valueBits - 1), 4).put(0, 1);
    for (std::uint64_t i = 0; i < std::uint64_t{book.entries} * book.dim; ++i) w.put(0, book.valueBits);
}

// Both block sizes 2^blockExponent (8 to 13).
inline OggBytes IdentificationHeader(int channels = 1, std::uint32_t rate = 8000, int blockExponent = kCraftedBlockExponent) {
    BitWriter w;
    w.put(1, 8).text("vorbis").put(0, 32).put(static_cast<std::uint64_t>(channels), 8).put(rate, 32);
    w.put(0, 32).put(0, 32).put(0, 32); // bit rates
    const auto exponent = static_cast<std::uint64_t>(blockExponent);
    w.put(exponent, 4).put(exponent, 4).put(1, 1);
    return w.take();
}

inline OggBytes CommentHeader() {
    BitWriter w;
    w.put(3, 8).text("vorbis").put(0, 32).put(0, 32).put(1, 1); // no vendor, no comments
    return w.take();
}

// The setup header with these books; the residue's phrase book is the first, and `residueBook`
// (when not negative) the book of its first cascade stage (a book of values, as libvorbis wants).
inline OggBytes SetupHeader(const std::vector<CraftedBook>& books, int residueBook = -1) {
    BitWriter w;
    w.put(5, 8).text("vorbis").put(books.size() - 1, 8);
    for (const CraftedBook& book : books) PutBook(w, book);
    w.put(0, 6).put(0, 16);                                // one time slot, unused
    w.put(0, 6).put(1, 16).put(0, 5).put(0, 2).put(8, 4);  // a floor of type 1, no partitions
    w.put(0, 6).put(0, 16).put(0, 24).put(0, 24).put(0, 24).put(0, 6).put(0, 8);
    if (residueBook < 0) {
        w.put(0, 3).put(0, 1);
    } else {
        w.put(1, 3).put(0, 1).put(static_cast<std::uint64_t>(residueBook), 8);
    }
    w.put(0, 6).put(0, 16).put(0, 1).put(0, 1).put(0, 2).put(0, 8).put(0, 8).put(0, 8); // a mapping
    w.put(0, 6).put(0, 1).put(0, 16).put(0, 16).put(0, 8);                             // a mode
    w.put(1, 1);
    return w.take();
}

struct OggPacket {
    OggBytes bytes;
    std::int64_t granule = -1;
    bool endsPage = false; // the page is written after it
};

// A stream's pages from its packets: the first page holds the first packet alone, the last packet
// ends the stream.
inline OggBytes OggPages(int serial, const std::vector<OggPacket>& packets) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    OggBytes file;
    const auto flush = [&] {
        ogg_page page;
        while (ogg_stream_flush(&stream, &page) != 0) {
            file.insert(file.end(), page.header, page.header + page.header_len);
            file.insert(file.end(), page.body, page.body + page.body_len);
        }
    };
    for (std::size_t i = 0; i < packets.size(); ++i) {
        OggBytes bytes = packets[i].bytes;
        ogg_packet packet{bytes.data(), static_cast<long>(bytes.size()), i == 0, i + 1 == packets.size(),
                          packets[i].granule, static_cast<ogg_int64_t>(i)};
        ogg_stream_packetin(&stream, &packet);
        if (i == 0 || packets[i].endsPage) flush();
    }
    flush();
    ogg_stream_clear(&stream);
    return file;
}

struct CraftedStream {
    int serial = 1;
    std::vector<CraftedBook> books{CraftedBook{}};
    int audioPackets = 64;
    std::size_t packetBytes = 1;
    std::int64_t statedFrames = -1; // the last page's granule position; what the packets decode when negative
    int skippedPackets = 0;         // packets of no audio (first bit set) before the audio
    // Its blocks' size, 2^blockExponent: an audio packet adds a half block of frames (13: 4,096).
    int blockExponent = kCraftedBlockExponent;
    int residueBook = -1; // a book the residue refers to beside its phrase book (SetupHeader)
};

// A crafted stream: its headers, then its packets eight to a page.
inline OggBytes CraftedVorbis(const CraftedStream& s) {
    std::vector<OggPacket> packets{
        {IdentificationHeader(1, 8000, s.blockExponent)}, {CommentHeader()}, {SetupHeader(s.books, s.residueBook), -1, true}};
    for (int i = 0; i < s.skippedPackets; ++i) packets.push_back({OggBytes{1}, -1, i % 8 == 7});
    for (int i = 0; i < s.audioPackets; ++i) {
        const bool last = i + 1 == s.audioPackets;
        const std::int64_t decoded = i * (std::int64_t{1} << (s.blockExponent - 1));
        packets.push_back({OggBytes(s.packetBytes, 0), last && s.statedFrames >= 0 ? s.statedFrames : decoded, i % 8 == 7});
    }
    return OggPages(s.serial, packets);
}

inline OggBytes Chain(std::vector<OggBytes> links) {
    OggBytes file;
    for (const OggBytes& link : links) file.insert(file.end(), link.begin(), link.end());
    return file;
}

} // namespace hvn::test
