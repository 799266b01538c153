#pragma once
// Small picture files whose headers state more than their data holds (or that name a picture the
// decoder never makes), and honest files laid out as other encoders lay them: the cases the byte
// tests, the header rules and the whole game's need are tried on. Written byte by byte (and with
// zlib), not by the codecs under test.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/black_png.hpp"

namespace hvn::test::lies {

using Bytes = std::vector<std::uint8_t>;

inline void PutBE32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

inline void PutLE16(Bytes& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutLE32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

// ---- PNG ----

// A PNG's signature and IHDR of these fields (its CRC right), then IEND: 45 bytes.
inline Bytes PngHeader(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType) {
    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    file.resize(33, 0);
    PutBE32(file, 16, width);
    PutBE32(file, 20, height);
    file[24] = depth;
    file[25] = colourType;
    PutBE32(file, 29, static_cast<std::uint32_t>(crc32(0, file.data() + 12, 17)));
    file.insert(file.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    return file;
}

// The first 25 bytes of such a file: its IHDR cut before the colour type.
inline Bytes CutPngHeader(std::uint32_t width, std::uint32_t height) {
    Bytes file = PngHeader(width, height, 8, 6);
    file.resize(25);
    return file;
}

// 8192 x 8192 1-bit grey whose IDAT holds 16 rows, padded to 1/1032 of the stated rows (what the
// deflate bound would take for all of them) by a private chunk before the IDAT, or by bytes after
// IEND: about 8 KB.
inline Bytes PaddedPng(bool afterEnd) {
    constexpr std::uint32_t side = 8192;
    const std::size_t padding = std::size_t{side} * (1 + side / 8) / 1032 + 64;
    std::vector<PngChunk> before;
    if (!afterEnd) before.push_back({"prIv", Bytes(padding, 0), {}});
    Bytes file = detail::PngFile(side, side, 1, 0, before, Deflated(16 * (1 + side / 8)));
    if (afterEnd) file.insert(file.end(), padding, 0);
    return file;
}

// 8192 x 8192 8-bit grey with an IDAT of `idatBytes` (not a valid stream: the bound refuses it
// first).
inline Bytes ShortEightBitPng(std::size_t idatBytes) {
    return detail::PngFile(8192, 8192, 8, 0, {}, Bytes(idatBytes, 0));
}

// ---- JPEG ----

inline void Segment(Bytes& b, std::uint8_t marker, const Bytes& payload) {
    const std::size_t length = payload.size() + 2;
    b.insert(b.end(), {0xFF, marker, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    b.insert(b.end(), payload.begin(), payload.end());
}

// SOI, a baseline frame of one grey component stating the size, a scan header with no data, EOI:
// 41 bytes (and `padding` zero bytes after EOI).
inline Bytes JpegStating(std::uint16_t width, std::uint16_t height, std::size_t padding = 0) {
    Bytes file = {0xFF, 0xD8};
    Segment(file, 0xC0, {8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                         static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width), 1, 1, 0x11, 0});
    Segment(file, 0xDA, {1, 1, 0x00, 0, 0x3F, 0});
    file.insert(file.end(), {0xFF, 0xD9});
    Segment(file, 0xFE, Bytes(10, 'x')); // a comment after the end, as some files carry
    file.insert(file.end(), padding, 0);
    return file;
}

// Where the first segment of `code` starts in a JPEG (its 0xFF); the size when none.
inline std::size_t FindSegment(const Bytes& file, std::uint8_t code) {
    for (std::size_t p = 2; p + 4 <= file.size() && file[p] == 0xFF;) {
        if (file[p + 1] == code) return p;
        if (file[p + 1] == 0xDA) break;
        p += 2 + ((std::size_t{file[p + 2]} << 8) | file[p + 3]);
    }
    return file.size();
}

// The file with one stray byte before its first DHT (libjpeg skips it with a warning).
inline Bytes WithStrayByteBeforeDht(Bytes file) {
    const std::size_t at = FindSegment(file, 0xC4);
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(std::min(at, file.size())), 0x00);
    return file;
}

// The file's frame rewritten to state another size (its blocks and scans left as they are).
inline Bytes WithFrameSize(Bytes file, std::uint16_t width, std::uint16_t height) {
    const std::size_t at = FindSegment(file, 0xC0);
    if (at + 9 > file.size()) return {};
    file[at + 5] = static_cast<std::uint8_t>(height >> 8);
    file[at + 6] = static_cast<std::uint8_t>(height);
    file[at + 7] = static_cast<std::uint8_t>(width >> 8);
    file[at + 8] = static_cast<std::uint8_t>(width);
    return file;
}

// A JFIF file without its APP0: its quantisation table (DQT) first, as some encoders write.
inline Bytes DqtFirst(Bytes file) {
    const std::size_t at = FindSegment(file, 0xE0);
    if (at >= file.size()) return file;
    const std::size_t length = 2 + ((std::size_t{file[at + 2]} << 8) | file[at + 3]);
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(at), file.begin() + static_cast<std::ptrdiff_t>(at + length));
    return file;
}

// A JFIF file whose APP0 is replaced by an Adobe APP14 (transform 1: YCbCr), as libjpeg's
// `cjpeg -rgb` and Adobe's programs start theirs.
inline Bytes Adobe14First(Bytes file) {
    file = DqtFirst(std::move(file));
    Bytes adobe;
    Segment(adobe, 0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1});
    file.insert(file.begin() + 2, adobe.begin(), adobe.end());
    return file;
}

// The frame given a fourth component (its tables the first's), which libjpeg takes as CMYK: a
// picture the RGBA decoder cannot show.
inline Bytes AsFourComponents(Bytes file) {
    const std::size_t at = FindSegment(file, 0xC0);
    if (at + 10 > file.size() || file[at + 9] != 3) return {};
    const std::size_t length = ((std::size_t{file[at + 2]} << 8) | file[at + 3]) + 3;
    file[at + 2] = static_cast<std::uint8_t>(length >> 8);
    file[at + 3] = static_cast<std::uint8_t>(length);
    file[at + 9] = 4;
    const std::size_t end = at + 10 + 9;
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(end), {4, 0x11, 0});
    return file;
}

// ---- GIF ----

// A GIF89a of a screen and one frame of a two-colour map whose codes take `dataBytes` in
// sub-blocks of 255 (zero bytes past the first few: the byte bound refuses it first when they
// are too few); `after` bytes of a comment extension follow the frame.
inline Bytes GifFrame(std::uint16_t screenWidth, std::uint16_t screenHeight, std::uint16_t left, std::uint16_t top,
                      std::uint16_t width, std::uint16_t height, std::size_t dataBytes = 2, std::size_t after = 0) {
    Bytes file = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    PutLE16(file, 6, screenWidth);
    PutLE16(file, 8, screenHeight);
    Bytes frame = {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02};
    PutLE16(frame, 1, left);
    PutLE16(frame, 3, top);
    PutLE16(frame, 5, width);
    PutLE16(frame, 7, height);
    file.insert(file.end(), frame.begin(), frame.end());
    Bytes codes(std::max<std::size_t>(dataBytes, 2), 0);
    codes[0] = 0x4C; // clear, index 1, end
    codes[1] = 0x01;
    for (std::size_t p = 0; p < codes.size(); p += 255) {
        const std::size_t n = std::min<std::size_t>(255, codes.size() - p);
        file.push_back(static_cast<std::uint8_t>(n));
        file.insert(file.end(), codes.begin() + static_cast<std::ptrdiff_t>(p),
                    codes.begin() + static_cast<std::ptrdiff_t>(p + n));
    }
    file.push_back(0);
    for (std::size_t p = 0; p < after; p += 255) {
        if (p == 0) file.insert(file.end(), {0x21, 0xFE});
        const std::size_t n = std::min<std::size_t>(255, after - p);
        file.push_back(static_cast<std::uint8_t>(n));
        file.insert(file.end(), n, 'c');
        if (p + n >= after) file.push_back(0);
    }
    file.push_back(0x3B);
    return file;
}

// ---- WebP ----

// A lossy key frame's header stating 8192 x 8192 and 64 bytes of its first partition; `after`
// bytes of a chunk of no picture follow its VP8 chunk.
inline Bytes LossyWebP(std::size_t after = 0) {
    Bytes file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', ' ', 0, 0, 0, 0,
               0x50, 0x02, 0x00, 0x9D, 0x01, 0x2A, 0, 0, 0, 0};
    PutLE16(file, 26, 8192);
    PutLE16(file, 28, 8192);
    file.resize(file.size() + 64, 0);
    PutLE32(file, 16, static_cast<std::uint32_t>(file.size() - 20));
    if (after > 0) {
        file.insert(file.end(), {'X', 'T', 'R', 'A', 0, 0, 0, 0});
        PutLE32(file, file.size() - 4, static_cast<std::uint32_t>(after));
        file.insert(file.end(), after + (after & 1), 0);
    }
    PutLE32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    return file;
}

// A lossless (VP8L) header stating 8192 x 8192 and 32 zero bytes: no valid codes follow.
inline Bytes LosslessWebP() {
    Bytes file{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0, 0x2F};
    const std::uint32_t bits = 8191u | (8191u << 14);
    for (int i = 0; i < 4; ++i) file.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    file.resize(file.size() + 32, 0);
    PutLE32(file, 16, static_cast<std::uint32_t>(file.size() - 20));
    PutLE32(file, 4, static_cast<std::uint32_t>(file.size() - 8));
    return file;
}

// ---- Netpbm ----

// A binary pixmap's header stating the size, and 64 bytes of samples.
inline Bytes PpmStating(std::uint32_t width, std::uint32_t height) {
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    Bytes file(header.begin(), header.end());
    file.resize(file.size() + 64, 0x80);
    return file;
}

} // namespace hvn::test::lies
