#include "framework/media/image_format_webp_tables.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace hvn::detail {

namespace {

constexpr uint32 LiteralCodes = 256;
constexpr uint32 LengthCodes = 24;
constexpr uint32 DistanceCodes = 40;
constexpr uint32 MaxCacheBits = 11;
constexpr uint32 MaxCodeLength = 15;
constexpr uint32 CodeLengthCodes = 19;
constexpr uint8 CodeLengthOrder[CodeLengthCodes] = {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Entries of libwebp's lookup tables (4 bytes each) for one group's five codes, by the stream's
// colour-cache bits, and its record of a group (the five table pointers and a packed table).
constexpr uint32 TableEntries[MaxCacheBits + 1] = {2954, 2956, 2958, 2962, 2970, 2986,
                                                   3018, 3082, 3210, 3466, 3978, 5004};
constexpr uint64 TableEntryBytes = 4;
constexpr uint64 GroupRecordBytes = 568;
// The groups' codes are read only for a stream whose tables stay within libwebp's bound (64 MiB);
// past it the stream is refused for them anyway.
constexpr uint64 MaxReadGroupTableBytes = uint64{64} << 20;
// The short distance codes 1 to 120: (dx, dy), the pixel dx to the left and dy rows up.
constexpr int8 Plane[120][2] = {
    {0, 1},  {1, 0},  {1, 1},  {-1, 1}, {0, 2},  {2, 0},  {1, 2},  {-1, 2}, {2, 1},  {-2, 1}, {2, 2},  {-2, 2},
    {0, 3},  {3, 0},  {1, 3},  {-1, 3}, {3, 1},  {-3, 1}, {2, 3},  {-2, 3}, {3, 2},  {-3, 2}, {0, 4},  {4, 0},
    {1, 4},  {-1, 4}, {4, 1},  {-4, 1}, {3, 3},  {-3, 3}, {2, 4},  {-2, 4}, {4, 2},  {-4, 2}, {0, 5},  {3, 4},
    {-3, 4}, {4, 3},  {-4, 3}, {5, 0},  {1, 5},  {-1, 5}, {5, 1},  {-5, 1}, {2, 5},  {-2, 5}, {5, 2},  {-5, 2},
    {4, 4},  {-4, 4}, {3, 5},  {-3, 5}, {5, 3},  {-5, 3}, {0, 6},  {6, 0},  {1, 6},  {-1, 6}, {6, 1},  {-6, 1},
    {2, 6},  {-2, 6}, {6, 2},  {-6, 2}, {4, 5},  {-4, 5}, {5, 4},  {-5, 4}, {3, 6},  {-3, 6}, {6, 3},  {-6, 3},
    {0, 7},  {7, 0},  {1, 7},  {-1, 7}, {5, 5},  {-5, 5}, {7, 1},  {-7, 1}, {4, 6},  {-4, 6}, {6, 4},  {-6, 4},
    {2, 7},  {-2, 7}, {7, 2},  {-7, 2}, {3, 7},  {-3, 7}, {7, 3},  {-7, 3}, {5, 6},  {-5, 6}, {6, 5},  {-6, 5},
    {8, 0},  {4, 7},  {-4, 7}, {7, 4},  {-7, 4}, {8, 1},  {8, 2},  {6, 6},  {-6, 6}, {8, 3},  {5, 7},  {-5, 7},
    {7, 5},  {-7, 5}, {8, 4},  {6, 7},  {-6, 7}, {7, 6},  {-7, 6}, {8, 5},  {7, 7},  {-7, 7}, {8, 6},  {8, 7},
};

uint32 ReadLE32(const uint8* p) noexcept {
    return uint32{p[0]} | (uint32{p[1]} << 8) | (uint32{p[2]} << 16) | (uint32{p[3]} << 24);
}

bool IsTag(std::span<const uint8> bytes, std::size_t at, const char* tag) noexcept {
    return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

uint32 SubSampled(uint32 size, uint32 bits) noexcept { return (size + (1u << bits) - 1) >> bits; }

// Least significant bit first. Reading past the end gives zeros and marks the stream ended; as
// libwebp's reader, which loads eight bytes at once, a shorter stream reads as eight bytes.
class BitReader {
public:
    explicit BitReader(std::span<const uint8> bytes)
        : m_bytes(bytes), m_bitCount(uint64{std::max<std::size_t>(bytes.size(), 8)} * 8) {}

    uint32 read(uint32 count) {
        if (count == 0) return 0;
        if (m_pos + count > m_bitCount) {
            m_ended = true;
            m_pos = m_bitCount;
            return 0;
        }
        uint64 window = 0;
        const std::size_t first = static_cast<std::size_t>(m_pos >> 3);
        const uint32 shift = static_cast<uint32>(m_pos & 7);
        const std::size_t last = static_cast<std::size_t>((m_pos + count - 1) >> 3);
        for (std::size_t i = first; i <= last && i < m_bytes.size(); ++i) window |= uint64{m_bytes[i]} << (8 * (i - first));
        m_pos += count;
        return static_cast<uint32>((window >> shift) & ((uint64{1} << count) - 1));
    }
    bool ended() const noexcept { return m_ended; }
    // The bits of the stream not read yet.
    uint64 left() const noexcept { return uint64{m_bytes.size()} * 8 - std::min<uint64>(m_pos, uint64{m_bytes.size()} * 8); }

private:
    std::span<const uint8> m_bytes;
    uint64 m_bitCount;
    uint64 m_pos = 0;
    bool m_ended = false;
};

// A canonical prefix code from its lengths, as libwebp accepts it: a single used symbol takes no
// bits; otherwise the code must be complete.
class PrefixCode {
public:
    bool build(const uint8* lengths, uint32 count) {
        m_counts.fill(0);
        for (uint32 s = 0; s < count; ++s) ++m_counts[lengths[s]];
        if (m_counts[0] == count) return false;
        std::array<uint32, MaxCodeLength + 2> next{};
        for (uint32 len = 1; len <= MaxCodeLength; ++len) next[len + 1] = next[len] + m_counts[len];
        m_symbols.assign(count - m_counts[0], 0);
        for (uint32 s = 0; s < count; ++s) {
            if (lengths[s] != 0) m_symbols[next[lengths[s]]++] = s;
        }
        m_lengths.assign(lengths, lengths + count);
        if (m_symbols.size() == 1) return true;
        int64 open = 1;
        for (uint32 len = 1; len <= MaxCodeLength; ++len) {
            open = open * 2 - m_counts[len];
            if (open < 0) return false;
        }
        return open == 0;
    }

    uint32 decode(BitReader& bits) const {
        if (m_symbols.size() == 1) return m_symbols[0];
        // Codes are stored from their most significant bit.
        uint32 code = 0;
        uint32 first = 0;
        uint32 index = 0;
        for (uint32 len = 1; len <= MaxCodeLength; ++len) {
            code |= bits.read(1);
            const uint32 count = m_counts[len];
            if (code - first < count) return m_symbols[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return 0; // not reached for a complete code
    }

    // The fewest bits a symbol of [from, to) takes; None when the code has none of them.
    static constexpr uint32 None = ~0u;
    uint32 leastBits(uint32 from, uint32 to) const {
        if (m_symbols.size() == 1) return m_symbols[0] >= from && m_symbols[0] < to ? 0 : None;
        uint32 least = None;
        for (uint32 s = from; s < std::min<uint32>(to, static_cast<uint32>(m_lengths.size())); ++s) {
            if (m_lengths[s] != 0) least = std::min<uint32>(least, m_lengths[s]);
        }
        return least;
    }

private:
    std::array<uint32, MaxCodeLength + 1> m_counts{};
    std::vector<uint32> m_symbols;
    std::vector<uint8> m_lengths;
};

bool ReadCode(BitReader& bits, uint32 alphabet, PrefixCode& code) {
    // A simple code may name a symbol past a small alphabet, which then has none.
    std::vector<uint8> lengths(std::max(alphabet, LiteralCodes), 0);
    if (bits.read(1) != 0) {
        const uint32 symbols = bits.read(1) + 1;
        lengths[bits.read(bits.read(1) == 0 ? 1 : 8)] = 1;
        if (symbols == 2) lengths[bits.read(8)] = 1;
    } else {
        uint8 lengthLengths[CodeLengthCodes] = {};
        const uint32 count = bits.read(4) + 4;
        for (uint32 i = 0; i < count; ++i) lengthLengths[CodeLengthOrder[i]] = static_cast<uint8>(bits.read(3));
        PrefixCode lengthCode;
        if (bits.ended() || !lengthCode.build(lengthLengths, CodeLengthCodes)) return false;
        uint32 left = alphabet;
        if (bits.read(1) != 0) {
            left = 2 + bits.read(2 + 2 * bits.read(3));
            if (left > alphabet) return false;
        }
        uint8 previous = 8;
        for (uint32 symbol = 0; symbol < alphabet && left-- > 0;) {
            const uint32 length = lengthCode.decode(bits);
            if (bits.ended()) return false;
            if (length < 16) {
                lengths[symbol++] = static_cast<uint8>(length);
                if (length != 0) previous = static_cast<uint8>(length);
                continue;
            }
            constexpr uint32 extraBits[3] = {2, 3, 7};
            constexpr uint32 repeatOffset[3] = {3, 3, 11};
            const uint32 repeat = bits.read(extraBits[length - 16]) + repeatOffset[length - 16];
            if (symbol + repeat > alphabet) return false;
            std::fill_n(lengths.begin() + symbol, repeat, length == 16 ? previous : uint8{0});
            symbol += repeat;
        }
    }
    return !bits.ended() && code.build(lengths.data(), alphabet);
}

enum Code { Green, Red, Blue, Alpha, Distance, CodeCount };

bool ReadGroup(BitReader& bits, uint32 cacheBits, std::array<PrefixCode, CodeCount>& group) {
    const uint32 cacheSize = cacheBits > 0 ? 1u << cacheBits : 0;
    const uint32 alphabets[CodeCount] = {LiteralCodes + LengthCodes + cacheSize, LiteralCodes, LiteralCodes,
                                         LiteralCodes, DistanceCodes};
    for (int c = 0; c < CodeCount; ++c) {
        if (!ReadCode(bits, alphabets[c], group[c])) return false;
    }
    return true;
}

// Whether a colour cache is used, and its size: 1 to 11 bits.
bool ReadCacheBits(BitReader& bits, uint32& cacheBits) {
    cacheBits = 0;
    if (bits.read(1) != 0) {
        cacheBits = bits.read(4);
        if (cacheBits < 1 || cacheBits > MaxCacheBits) return false;
    }
    return !bits.ended();
}

// A length or distance: its prefix symbol and the extra bits that follow.
uint32 PrefixValue(uint32 symbol, BitReader& bits) {
    if (symbol < 4) return symbol + 1;
    const uint32 extra = (symbol - 2) >> 1;
    return ((2 + (symbol & 1)) << extra) + bits.read(extra) + 1;
}

uint64 PixelDistance(uint32 xsize, uint32 code) {
    if (code > 120) return code - 120;
    const int64 distance = Plane[code - 1][1] * int64{xsize} + Plane[code - 1][0];
    return static_cast<uint64>(std::max<int64>(distance, 1));
}

// An entropy-coded image with one group: a transform's data or the group image.
bool DecodeImage(BitReader& bits, uint32 xsize, uint32 ysize, std::vector<uint32>& pixels) {
    uint32 cacheBits = 0;
    std::array<PrefixCode, CodeCount> group;
    if (!ReadCacheBits(bits, cacheBits) || !ReadGroup(bits, cacheBits, group)) return false;
    pixels.assign(static_cast<std::size_t>(xsize) * ysize, 0);
    std::vector<uint32> cache(cacheBits > 0 ? std::size_t{1} << cacheBits : 0);
    const std::size_t end = pixels.size();
    std::size_t pos = 0;
    std::size_t cached = 0;
    const auto remember = [&] {
        for (; cacheBits > 0 && cached < pos; ++cached) cache[(0x1E35A7BDu * pixels[cached]) >> (32 - cacheBits)] = pixels[cached];
    };
    while (pos < end) {
        const uint32 code = group[Green].decode(bits);
        if (code < LiteralCodes) {
            const uint32 red = group[Red].decode(bits);
            const uint32 blue = group[Blue].decode(bits);
            const uint32 alpha = group[Alpha].decode(bits);
            pixels[pos++] = (alpha << 24) | (red << 16) | (code << 8) | blue;
        } else if (code < LiteralCodes + LengthCodes) {
            const uint32 length = PrefixValue(code - LiteralCodes, bits);
            const uint64 distance = PixelDistance(xsize, PrefixValue(group[Distance].decode(bits), bits));
            if (bits.ended()) return false;
            if (pos < distance || end - pos < length) return false;
            for (uint32 i = 0; i < length; ++i, ++pos) pixels[pos] = pixels[pos - distance];
        } else if (code - (LiteralCodes + LengthCodes) < cache.size()) {
            remember();
            pixels[pos++] = cache[code - (LiteralCodes + LengthCodes)];
        } else {
            return false;
        }
        if (bits.ended()) return false;
        remember();
    }
    return true;
}

// A stream from its transforms to its group count: `groups` and the colour-cache bits.
bool ReadToGroupCount(BitReader& bits, uint32 width, uint32 height, uint32& groups, uint32& cacheBits,
                      uint32& xsize, String& reason) {
    xsize = width;
    uint32 seen = 0;
    std::vector<uint32> data;
    while (bits.read(1) != 0) {
        const uint32 type = bits.read(2);
        if ((seen & (1u << type)) != 0) {
            reason = U"a transform comes twice";
            return false;
        }
        seen |= 1u << type;
        bool ok = true;
        if (type == 0 || type == 1) { // predictor, cross-colour
            const uint32 bitsPerBlock = bits.read(3) + 2;
            ok = DecodeImage(bits, SubSampled(xsize, bitsPerBlock), SubSampled(height, bitsPerBlock), data);
        } else if (type == 3) { // colour indexing: pixels packed by the palette's size
            const uint32 colours = bits.read(8) + 1;
            const uint32 packing = colours > 16 ? 0 : colours > 4 ? 1 : colours > 2 ? 2 : 3;
            ok = DecodeImage(bits, colours, 1, data);
            xsize = SubSampled(xsize, packing);
        }
        if (!ok || bits.ended()) {
            reason = U"a transform's data is damaged";
            return false;
        }
    }
    if (!ReadCacheBits(bits, cacheBits)) {
        reason = U"the colour cache is damaged";
        return false;
    }
    groups = 1;
    if (bits.read(1) != 0) {
        const uint32 bitsPerBlock = bits.read(3) + 2;
        if (!DecodeImage(bits, SubSampled(xsize, bitsPerBlock), SubSampled(height, bitsPerBlock), data)) {
            reason = U"the Huffman group image is damaged";
            return false;
        }
        // A group's number is in the red and green bytes.
        uint32 most = 0;
        for (const uint32 pixel : data) most = std::max(most, (pixel >> 8) & 0xFFFF);
        groups = most + 1;
    }
    if (bits.ended()) {
        reason = U"the data ends early";
        return false;
    }
    return true;
}

// The stream libwebp decodes, found as it finds it: after "RIFF" and a "VP8X" chunk, the chunks
// up to the first "VP8 " or "VP8L" (the last "ALPH" among them is the alpha plane's); without
// them, the bytes themselves. A lossless stream runs to the end of the RIFF data, as libwebp reads
// it.
struct Streams {
    bool readable = false;
    std::span<const uint8> image;
    bool lossless = false;
    std::span<const uint8> alpha;
};

Streams FindStreams(std::span<const uint8> file) {
    constexpr uint32 MaxChunk = ~0u - 8 - 1;
    Streams found;
    std::span<const uint8> data = file;
    uint32 riffSize = 0;
    if (IsTag(data, 0, "RIFF")) {
        riffSize = data.size() >= 12 ? ReadLE32(data.data() + 4) : 0;
        if (!IsTag(data, 8, "WEBP") || riffSize < 12 || riffSize > MaxChunk || riffSize > data.size() - 8) {
            return found;
        }
        data = data.subspan(12, riffSize - 4);
    }
    bool extended = false;
    if (IsTag(data, 0, "VP8X")) {
        if (riffSize == 0 || data.size() < 18 || ReadLE32(data.data() + 4) != 10) return found;
        // An animation is not decoded at all.
        if ((data[8] & 0x02) != 0) {
            found.readable = true;
            return found;
        }
        data = data.subspan(18);
        extended = true;
    }
    if (extended || (riffSize == 0 && IsTag(data, 0, "ALPH"))) {
        uint64 total = 22;
        for (;;) {
            if (data.size() < 8) return found;
            const uint32 chunk = ReadLE32(data.data() + 4);
            if (chunk > MaxChunk) return found;
            const uint64 onDisk = (uint64{8} + chunk + 1) & ~uint64{1};
            total += onDisk;
            if (riffSize > 0 && total > riffSize) return found;
            if (IsTag(data, 0, "VP8 ") || IsTag(data, 0, "VP8L")) break;
            if (data.size() < onDisk) return found;
            if (IsTag(data, 0, "ALPH")) found.alpha = data.subspan(8, chunk);
            data = data.subspan(static_cast<std::size_t>(onDisk));
        }
    }
    if (IsTag(data, 0, "VP8 ") || IsTag(data, 0, "VP8L")) {
        const uint32 chunk = data.size() >= 8 ? ReadLE32(data.data() + 4) : ~0u;
        if (chunk > data.size() - std::min<std::size_t>(8, data.size()) || (riffSize >= 12 && chunk > riffSize - 12)) {
            return found;
        }
        found.lossless = IsTag(data, 0, "VP8L");
        // libwebp's lossless decoder reads on to the end of the RIFF data, past the chunk's stated
        // size (into its pad byte, and any chunk after it); a lossy picture is its chunk.
        found.image = found.lossless ? data.subspan(8) : data.subspan(8, chunk);
    } else {
        found.lossless = data.size() >= 5 && data[0] == 0x2F && (data[4] >> 5) == 0;
        found.image = data;
    }
    found.readable = true;
    return found;
}

// The fewest bits the pixels of a stream take under its groups' codes, each pixel at the cheapest
// a group allows: a literal's four codes, a colour-cache symbol, or a share of a copy of at most
// 4096 pixels (its length symbol). Each code of every group is read; a flat picture may take none.
bool ReadLeastPixelBits(BitReader& bits, uint32 groups, uint32 cacheBits, uint64 pixels, uint64& leastBits) {
    constexpr uint64 MostCopied = 4096;
    const uint32 cacheSize = cacheBits > 0 ? 1u << cacheBits : 0;
    // In 4096ths of a bit a pixel, so that a copy's share stays whole.
    uint64 least = ~uint64{0};
    std::array<PrefixCode, CodeCount> group;
    for (uint32 g = 0; g < groups; ++g) {
        if (!ReadGroup(bits, cacheBits, group)) return false;
        uint64 literal = 0;
        const uint32 parts[4] = {group[Green].leastBits(0, LiteralCodes), group[Red].leastBits(0, LiteralCodes),
                                 group[Blue].leastBits(0, LiteralCodes), group[Alpha].leastBits(0, LiteralCodes)};
        for (const uint32 part : parts) literal = part == PrefixCode::None || literal == ~uint64{0} ? ~uint64{0} : literal + part;
        if (literal != ~uint64{0}) least = std::min(least, literal * MostCopied);
        const uint32 copy = group[Green].leastBits(LiteralCodes, LiteralCodes + LengthCodes);
        if (copy != PrefixCode::None) least = std::min<uint64>(least, copy);
        const uint32 cached = group[Green].leastBits(LiteralCodes + LengthCodes, LiteralCodes + LengthCodes + cacheSize);
        if (cached != PrefixCode::None) least = std::min<uint64>(least, uint64{cached} * MostCopied);
    }
    leastBits = least == ~uint64{0} ? 0 : pixels * least / MostCopied;
    return true;
}

// Whether the stream after its group count holds its groups' codes and the fewest bits its
// pixels take; notes why not in `tables`. Groups past the tables' bound are left to it, unread.
void ReadHoldsPixels(BitReader& bits, WebPLosslessTables& tables, uint32 cacheBits, uint64 pixels) {
    if (uint64{tables.groups} * TableEntries[cacheBits] * TableEntryBytes > MaxReadGroupTableBytes) return;
    uint64 least = 0;
    if (!ReadLeastPixelBits(bits, tables.groups, cacheBits, pixels, least)) {
        tables.holdsPixels = false;
        tables.pixelReason = U"the Huffman codes are damaged";
    } else if (bits.left() < least) {
        tables.holdsPixels = false;
        tables.pixelReason = U"the pixel data is truncated";
    }
}

} // namespace

WebPLosslessTables ReadWebPLosslessTables(std::span<const uint8> file, uint32 width, uint32 height) {
    WebPLosslessTables tables;
    const Streams streams = FindStreams(file);
    if (!streams.readable) {
        tables.reason = U"its chunks are damaged";
        return tables;
    }
    uint32 cacheBits = 0;
    if (streams.lossless) {
        BitReader bits(streams.image);
        if (bits.read(8) != 0x2F) {
            tables.reason = U"the lossless header is damaged";
            return tables;
        }
        width = bits.read(14) + 1;
        height = bits.read(14) + 1;
        bits.read(1); // alpha is used
        uint32 xsize = width;
        if (bits.read(3) != 0 ||
            !ReadToGroupCount(bits, width, height, tables.groups, cacheBits, xsize, tables.reason)) {
            if (tables.reason.empty()) tables.reason = U"the lossless header is damaged";
            return tables;
        }
        ReadHoldsPixels(bits, tables, cacheBits, uint64{xsize} * height);
    } else if (!streams.alpha.empty() && (streams.alpha[0] & 0x03) == 1) {
        // Compressed alpha: a lossless stream without a header of its own.
        BitReader bits(streams.alpha.subspan(1));
        uint32 xsize = width;
        if (!ReadToGroupCount(bits, width, height, tables.groups, cacheBits, xsize, tables.reason)) return tables;
        ReadHoldsPixels(bits, tables, cacheBits, uint64{xsize} * height);
    }
    tables.readable = true;
    tables.tableBytes = uint64{tables.groups} * TableEntries[cacheBits] * TableEntryBytes;
    tables.bytes = tables.tableBytes + uint64{tables.groups} * GroupRecordBytes;
    return tables;
}

} // namespace hvn::detail
