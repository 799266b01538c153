#pragma once
// A PNG of black 1-bit grey pixels of any size, written chunk by chunk with zlib (not by the codec
// under test): 8192 x 8192 is about 8 KB of file and 256 MiB of decoded RGBA. Side chunks may go
// before its IDAT, and a chunk's header may state another length than the bytes that follow it.
#include <zlib.h>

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

inline std::vector<std::uint8_t> BlackBitmapPng(std::uint32_t width, std::uint32_t height,
                                                const std::vector<PngChunk>& beforeImage = {}) {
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
    header.insert(header.end(), {1, 0, 0, 0, 0}); // bit depth 1, grey, deflate, adaptive filters, no interlace
    chunk({"IHDR", header, {}});
    for (const PngChunk& c : beforeImage) chunk(c);
    // Every row: filter byte 0 (none) and the packed zero bits.
    const std::size_t raw = static_cast<std::size_t>(height) * (1 + (width + 7) / 8);
    chunk({"IDAT", Deflated(raw), {}});
    chunk({"IEND", {}, {}});
    return file;
}

} // namespace hvn::test
