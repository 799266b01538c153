#pragma once
// A PNG of black 1-bit grey pixels of any size, written chunk by chunk with zlib (not by the codec
// under test): 8192 x 8192 is about 8 KB of file and 256 MiB of decoded RGBA.
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace hvn::test {

inline std::vector<std::uint8_t> BlackBitmapPng(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    const auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (const int shift : {24, 16, 8, 0}) out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    const auto chunk = [&](std::string_view type, const std::vector<std::uint8_t>& data) {
        put32(file, static_cast<std::uint32_t>(data.size()));
        const std::size_t start = file.size();
        file.insert(file.end(), type.begin(), type.end());
        file.insert(file.end(), data.begin(), data.end());
        put32(file, static_cast<std::uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
    };
    std::vector<std::uint8_t> header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {1, 0, 0, 0, 0}); // bit depth 1, grey, deflate, adaptive filters, no interlace
    chunk("IHDR", header);
    // Every row: filter byte 0 (none) and the packed zero bits.
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(height) * (1 + (width + 7) / 8), 0);
    uLongf packed = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> idat(packed);
    if (compress2(idat.data(), &packed, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK) return {};
    idat.resize(packed);
    chunk("IDAT", idat);
    chunk("IEND", {});
    return file;
}

} // namespace hvn::test
