#pragma once
// Progressive JPEGs written by libjpeg's encoder (not the decoder under test). The grey one has as
// many scans as asked: the DC scan, then scans of single AC coefficients, each coefficient's bits
// sent from the tenth down (its first scan, then its refinements). A picture of one level codes
// every block alike, so each AC scan is a few bytes of end-of-band runs and many scans over a
// large picture make a small file.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include "framework/core/base/types.hpp"

namespace hvn::test {

// The most scans the grey script has: the DC scan and 11 for each of the 63 AC coefficients.
inline constexpr int MaxProgressiveScans = 1 + 63 * 11;

namespace detail {
// Compresses `height` rows of `width` x `components` samples, row y filled by fill(y, row), with
// `script` as its scans (libjpeg's own progression when empty). A bad script ends the program
// with libjpeg's message.
inline std::vector<uint8> CompressJpeg(uint32 width, uint32 height, int components,
                                       const std::vector<jpeg_scan_info>& script,
                                       const std::function<void(uint32, uint8*)>& fill, bool fullChroma = false) {
    jpeg_compress_struct c{};
    jpeg_error_mgr errors{};
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    if (fullChroma) {
        c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1; // 4:4:4
    }
    if (script.empty()) {
        jpeg_simple_progression(&c);
    } else {
        c.scan_info = script.data();
        c.num_scans = static_cast<int>(script.size());
    }
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8> row(static_cast<std::size_t>(width) * static_cast<std::size_t>(components));
    while (c.next_scanline < height) {
        fill(c.next_scanline, row.data());
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&c, &line, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8> file(out, out + size);
    std::free(out);
    jpeg_destroy_compress(&c);
    return file;
}

// Calls found(position, code) for each marker segment and scan start, in file order, until it
// returns false; skips each scan's entropy-coded bytes.
template <class Found>
void WalkMarkers(const std::vector<uint8>& file, Found&& found) {
    std::size_t p = 2;
    while (p + 4 <= file.size() && file[p] == 0xFF) {
        const uint8 code = file[p + 1];
        if (!found(p, code) || code == 0xD9) return;
        p += 2 + ((std::size_t{file[p + 2]} << 8) | file[p + 3]);
        if (code != 0xDA) continue;
        while (p + 1 < file.size() && !(file[p] == 0xFF && file[p + 1] != 0 && (file[p + 1] & 0xF8) != 0xD0)) ++p;
    }
}
} // namespace detail

// A grey picture of one level with `scans` scans (1 to MaxProgressiveScans).
inline std::vector<uint8> ProgressiveGreyJpeg(uint32 width, uint32 height, int scans, uint8 level = 128) {
    std::vector<jpeg_scan_info> script(static_cast<std::size_t>(scans));
    script[0] = {1, {0, 0, 0, 0}, 0, 0, 0, 0};
    for (int i = 1; i < scans; ++i) {
        const int coefficient = 1 + (i - 1) / 11;
        const int step = (i - 1) % 11; // 0: first scan, bits 10 and up; then one bit each
        script[static_cast<std::size_t>(i)] = {1, {0, 0, 0, 0}, coefficient, coefficient, step == 0 ? 0 : 11 - step,
                                               10 - step};
    }
    return detail::CompressJpeg(width, height, 1, script,
                                [&](uint32, uint8* row) { std::fill(row, row + width, level); });
}

// A colour gradient in libjpeg's own progression: 10 scans, with successive approximation.
inline std::vector<uint8> ProgressiveColourJpeg(uint32 width, uint32 height) {
    return detail::CompressJpeg(width, height, 3, {}, [&](uint32 y, uint8* row) {
        for (uint32 x = 0; x < width; ++x) {
            row[x * 3] = static_cast<uint8>(x * 8);
            row[x * 3 + 1] = static_cast<uint8>(y * 8);
            row[x * 3 + 2] = static_cast<uint8>((x ^ y) * 4);
        }
    });
}

// A colour picture of one colour at 4:4:4 in libjpeg's own progression: a small file whose
// decode keeps every block's coefficients of all three components, 1.5 times its RGBA pixels.
inline std::vector<uint8> ProgressiveFlatColourJpeg(uint32 width, uint32 height) {
    return detail::CompressJpeg(
        width, height, 3, {},
        [&](uint32, uint8* row) {
            for (uint32 x = 0; x < width; ++x) {
                row[x * 3] = 200;
                row[x * 3 + 1] = 40;
                row[x * 3 + 2] = 90;
            }
        },
        true);
}

// The file without its last scan: cut at the last scan's start and ended there.
inline std::vector<uint8> WithoutLastScan(std::vector<uint8> file) {
    std::size_t last = 0;
    detail::WalkMarkers(file, [&](std::size_t p, uint8 code) {
        if (code == 0xDA) last = p;
        return true;
    });
    file.resize(last);
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

// The file with its frame header stating another size. A picture of one level codes every block
// alike, so its data stays sound when the number of blocks does not change.
inline std::vector<uint8> WithStatedSize(std::vector<uint8> file, uint32 width, uint32 height) {
    detail::WalkMarkers(file, [&](std::size_t p, uint8 code) {
        if (code < 0xC0 || code > 0xCF || code == 0xC4 || code == 0xC8 || code == 0xCC) return true;
        file[p + 5] = static_cast<uint8>(height >> 8);
        file[p + 6] = static_cast<uint8>(height);
        file[p + 7] = static_cast<uint8>(width >> 8);
        file[p + 8] = static_cast<uint8>(width);
        return false;
    });
    return file;
}

} // namespace hvn::test
