#pragma once
// Lossless WebP files written bit by bit, for the shapes an encoder never makes: a picture whose
// Huffman group image names `groups` groups (libwebp allocates about 12 KB of tables for each
// before it reads a pixel). The file stops after the group image, where those tables are made.
#include <cstdint>
#include <vector>

namespace hvn::test {

class WebPBitWriter {
public:
    // `count` bits of `value`, least significant first.
    void put(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i, ++m_bits) {
            if (m_bits % 8 == 0) m_bytes.push_back(0);
            m_bytes.back() = static_cast<std::uint8_t>(m_bytes.back() | (((value >> i) & 1u) << (m_bits % 8)));
        }
    }
    // A prefix code, most significant bit first.
    void putCode(std::uint32_t code, int length) {
        for (int i = length - 1; i >= 0; --i) put((code >> i) & 1u, 1);
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::uint64_t m_bits = 0;
};

// A canonical prefix code given by its lengths (each 0 to 15), declared through a code-length
// code that gives the lengths 0 to 15 four bits each.
class WebPPrefixCode {
public:
    explicit WebPPrefixCode(std::vector<int> lengths) : m_lengths(std::move(lengths)), m_codes(m_lengths.size()) {
        std::uint32_t code = 0;
        for (int len = 1; len <= 15; ++len, code <<= 1) {
            for (std::size_t s = 0; s < m_lengths.size(); ++s) {
                if (m_lengths[s] == len) m_codes[s] = code++;
            }
        }
    }
    void declare(WebPBitWriter& out) const {
        out.put(0, 1);      // normal code
        out.put(19 - 4, 4); // every code-length code's length follows, in its order
        for (int symbol : {17, 18, 0, 1, 2, 3, 4, 5, 16, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}) out.put(symbol < 16 ? 4 : 0, 3);
        out.put(0, 1); // every symbol's length follows
        for (const int length : m_lengths) out.putCode(static_cast<std::uint32_t>(length), 4);
    }
    void put(WebPBitWriter& out, std::size_t symbol) const { out.putCode(m_codes[symbol], m_lengths[symbol]); }

private:
    std::vector<int> m_lengths;
    std::vector<std::uint32_t> m_codes;
};

// 64 x 64 pixels with a colour cache of 3 bits, whose group image (16 x 16, of group 0) holds
// `before` literal pixels, then one pixel copied from short distance code `planeCode` (1 to 120),
// then literals. The copy reaches before the first pixel, which makes the file damaged, unless
// the distance the code stands for is at most `before`.
inline std::vector<std::uint8_t> WebPCopyingWithPlaneCode(std::uint32_t planeCode, std::uint32_t before);

// A code of `alphabet` symbols whose first `used` have 8-bit codes (their value) and the rest none.
inline void PutEightBitCode(WebPBitWriter& out, std::uint32_t alphabet, std::uint32_t used) {
    out.put(0, 1);      // normal code
    out.put(12 - 4, 4); // lengths of the code-length code, in its order, up to that of 8
    for (int i = 0; i < 12; ++i) out.put(i == 2 || i == 11 ? 1 : 0, 3); // lengths 0 and 8: one bit each
    out.put(0, 1);                                                        // every symbol's length follows
    for (std::uint32_t s = 0; s < alphabet; ++s) out.put(s < used ? 1 : 0, 1);
}

// A code of one symbol, 0, which takes no bits.
inline void PutSingleSymbolCode(WebPBitWriter& out) {
    out.put(1, 1); // simple code
    out.put(0, 1); // one symbol
    out.put(0, 1); // of one bit
    out.put(0, 1); // symbol 0
}

inline std::vector<std::uint8_t> WebPLosslessFile(std::vector<std::uint8_t> stream);

// `side` x `side` pixels whose group image (one group a 4 x 4 block) names groups 0 to
// `groups` - 1 over and over; at most (side / 4)^2 and 65,536 distinct. With `codes`, each group's
// five codes follow, each of one symbol, so that the file is a whole picture of transparent black
// that takes no bits a pixel; without, the stream stops after the group image.
inline std::vector<std::uint8_t> WebPNamingHuffmanGroups(std::uint32_t side, std::uint32_t groups,
                                                         bool codes = false) {
    WebPBitWriter out;
    out.put(0x2F, 8);
    out.put(side - 1, 14);
    out.put(side - 1, 14);
    out.put(0, 1); // no alpha
    out.put(0, 3); // version
    out.put(0, 1); // no transform
    out.put(0, 1); // no colour cache
    out.put(1, 1); // a group image
    out.put(0, 3); // of 4 x 4 blocks
    // The group image: no cache; green and red carry a group's number in eight bits each.
    out.put(0, 1);
    PutEightBitCode(out, 256 + 24, 256);
    PutEightBitCode(out, 256, 256);
    for (int code = 0; code < 3; ++code) PutSingleSymbolCode(out);
    const std::uint32_t blocks = ((side + 3) / 4) * ((side + 3) / 4);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const std::uint32_t group = i % groups;
        out.putCode(group & 0xFF, 8);
        out.putCode(group >> 8, 8);
    }
    for (std::uint32_t g = 0; codes && g < groups; ++g) {
        for (int code = 0; code < 5; ++code) PutSingleSymbolCode(out);
    }
    return WebPLosslessFile(out.bytes());
}

inline std::vector<std::uint8_t> WebPCopyingWithPlaneCode(std::uint32_t planeCode, std::uint32_t before) {
    WebPBitWriter out;
    out.put(0x2F, 8);
    out.put(63, 14);
    out.put(63, 14);
    out.put(0, 4); // no alpha, version 0
    out.put(0, 1); // no transform
    out.put(1, 1); // a colour cache
    out.put(3, 4); // of 3 bits
    out.put(1, 1); // a group image
    out.put(0, 3); // of 4 x 4 blocks: 16 x 16
    out.put(0, 1); // no colour cache there
    // Green: literal 0 and length symbol 0 (a length of 1). Distance: 24 symbols of 5 bits and
    // 16 of 6, each value's symbol with its extra bits.
    std::vector<int> green(280, 0);
    green[0] = green[256] = 1;
    std::vector<int> distance(40, 6);
    for (int s = 0; s < 24; ++s) distance[s] = 5;
    const WebPPrefixCode greenCode(green), distanceCode(distance);
    greenCode.declare(out);
    for (int code = 0; code < 3; ++code) PutSingleSymbolCode(out);
    distanceCode.declare(out);
    std::uint32_t symbol = 0;
    std::uint32_t extra = 0;
    std::uint32_t offset = 0;
    while (true) {
        extra = symbol < 4 ? 0 : (symbol - 2) >> 1;
        offset = symbol < 4 ? symbol : (2 + (symbol & 1)) << extra;
        if (planeCode - 1 < offset + (1u << extra)) break;
        ++symbol;
    }
    for (std::uint32_t pixel = 0; pixel < 256; ++pixel) {
        if (pixel == before) {
            greenCode.put(out, 256);
            distanceCode.put(out, symbol);
            out.put(planeCode - 1 - offset, static_cast<int>(extra));
        } else {
            greenCode.put(out, 0);
        }
    }
    return WebPLosslessFile(out.bytes());
}

// A lossless stream in its RIFF container.
inline std::vector<std::uint8_t> WebPLosslessFile(std::vector<std::uint8_t> stream) {
    if (stream.size() % 2 != 0) stream.push_back(0);
    const auto le32 = [](std::vector<std::uint8_t>& to, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) to.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::vector<std::uint8_t> file{'R', 'I', 'F', 'F'};
    le32(file, static_cast<std::uint32_t>(4 + 8 + stream.size()));
    file.insert(file.end(), {'W', 'E', 'B', 'P', 'V', 'P', '8', 'L'});
    le32(file, static_cast<std::uint32_t>(stream.size()));
    file.insert(file.end(), stream.begin(), stream.end());
    return file;
}

} // namespace hvn::test
