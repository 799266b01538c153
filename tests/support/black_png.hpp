#pragma once
// PNGs of one colour of any size, written chunk by chunk with zlib (not by the codec under test):
// black 1-bit grey pixels, 8192 x 8192 in about 8 KB of file and 256 MiB of decoded RGBA, or grey
// RGBA ones. Side chunks may go before the bitmap's IDAT, and a chunk's header may state another
// length than the bytes that follow it.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hvn::test {

struct PngChunk {
    std::string type;
    std::vector<std::uint8_t> data;
    std::optional<std::uint32_t> statedLength; // the header's length field; data.size() when none
};

// zlib's compression of `bytes` bytes of `fill`, as IDAT holds rows and zTXt and compressed iTXt
// chunks their text.
inline std::vector<std::uint8_t> Deflated(std::size_t bytes, std::uint8_t fill = 0) {
    const std::vector<std::uint8_t> raw(bytes, fill);
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(packed);
    if (compress2(out.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
    out.resize(packed);
    return out;
}

// A zTXt or compressed iTXt chunk whose text inflates to `inflated` bytes from a few KB.
inline PngChunk CompressedTextChunk(const std::string& type, std::size_t inflated) {
    std::vector<std::uint8_t> data = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0};
    if (type == "iTXt") {
        data.insert(data.end(), {1, 0, 0, 0}); // compressed, deflate, no language, no translated keyword
    } else {
        data.push_back(0); // deflate
    }
    const std::vector<std::uint8_t> text = Deflated(inflated, 'a');
    data.insert(data.end(), text.begin(), text.end());
    return {type, data, {}};
}

namespace detail {
// A PNG of the header's fields (bit depth, colour type), the chunks before its image, and its
// IDAT's bytes.
inline std::vector<std::uint8_t> PngFile(std::uint32_t width, std::uint32_t height, std::uint8_t depth,
                                         std::uint8_t colourType, const std::vector<PngChunk>& beforeImage,
                                         std::vector<std::uint8_t> idat) {
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    const auto chunk = [&](const PngChunk& c) {
        put32(file, c.statedLength.value_or(static_cast<std::uint32_t>(c.data.size())));
        const std::size_t start = file.size();
        file.insert(file.end(), c.type.begin(), c.type.end());
        file.insert(file.end(), c.data.begin(), c.data.end());
        put32(file, static_cast<std::uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
    };
    std::vector<std::uint8_t> header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {depth, colourType, 0, 0, 0}); // deflate, adaptive filters, no interlace
    chunk({"IHDR", header, {}});
    for (const PngChunk& c : beforeImage) chunk(c);
    chunk({"IDAT", std::move(idat), {}});
    chunk({"IEND", {}, {}});
    return file;
}
} // namespace detail

// A PNG that lies: its header states RGBA pixels of width x height and IEND follows at once, 45
// bytes in all. Its decode admits the pixels, then fails.
inline std::vector<std::uint8_t> HeaderOnlyPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> file = detail::PngFile(width, height, 8, 6, {}, {});
    // Without the empty IDAT (12 bytes) between the header and IEND.
    const std::size_t idat = 8 + 25;
    file.erase(file.begin() + static_cast<std::ptrdiff_t>(idat), file.begin() + static_cast<std::ptrdiff_t>(idat + 12));
    return file;
}

inline std::vector<std::uint8_t> BlackBitmapPng(std::uint32_t width, std::uint32_t height,
                                                const std::vector<PngChunk>& beforeImage = {}) {
    // Every row: filter byte 0 (none) and the packed zero bits.
    const std::size_t raw = static_cast<std::size_t>(height) * (1 + (width + 7) / 8);
    return detail::PngFile(width, height, 1, 0, beforeImage, Deflated(raw));
}

// An opaque grey RGBA picture (8-bit truecolour with alpha), its rows deflated one at a time:
// 8192 x 8192 is about 300 KB of file, 256 MiB of decoded RGBA.
inline std::vector<std::uint8_t> GreyRgbaPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> row(1 + std::size_t{width} * 4, 0x80);
    row[0] = 0; // filter: none
    for (std::size_t x = 0; x < width; ++x) row[1 + x * 4 + 3] = 0xFF;
    z_stream z{};
    if (deflateInit(&z, 9) != Z_OK) return {};
    std::vector<std::uint8_t> idat;
    std::vector<std::uint8_t> out(1 << 16);
    for (std::uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        z.next_in = last ? nullptr : row.data();
        z.avail_in = last ? 0 : static_cast<uInt>(row.size());
        int status = Z_OK;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    }
    deflateEnd(&z);
    return detail::PngFile(width, height, 8, 6, {}, std::move(idat));
}

} // namespace hvn::test
