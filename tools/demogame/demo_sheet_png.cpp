/*
 * Builds PNG sheets from horizontal bands that are compressed independently of one another.
 * DeflateBand filters the rows of one band and deflates them to a raw stream with its own
 * checksum; JoinBands puts such streams end to end inside one zlib stream and wraps it in PNG
 * chunks, without compressing anything again. This works because no band refers to pixels or
 * compression history of the band before it. DrawArtBand produces noise pictures to serve as band
 * contents.
 */
#include "tools/demogame/demo_sheet_png.hpp"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/core/base/error.hpp"
#include "framework/core/text/unicode.hpp"

namespace demogame {

namespace {

constexpr std::int32_t kChannels = 4;
constexpr std::uint8_t kFilterSub = 1;

// Most significant byte first, as PNG and the zlib trailer require: 0x01020304 becomes 01 02 03
// 04.
void Put32(Bytes& out, std::uint32_t value) {
    for (const int shift : {24, 16, 8, 0}) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The array has five elements because of the literal's closing zero; four are written. The length
// counts the data alone, while the CRC covers type and data, so start is taken after the length.
// An empty chunk such as IEND takes 12 bytes.
void Chunk(Bytes& file, const char (&type)[5], const Bytes& data) {
    Put32(file, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    Put32(file, static_cast<std::uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
}

hvn::Error BandError(const char* what) { return hvn::Error(hvn::Unicode::FromUTF8(std::string("demogame: ") + what)); }

} // namespace

PngBand DeflateBand(const hvn::Image& rows) {
    const auto width = static_cast<std::int32_t>(rows.width());
    const auto height = static_cast<std::int32_t>(rows.height());
    // One filter byte, then four bytes per pixel: a row 100 pixels wide takes 401.
    const std::size_t stride = 1 + static_cast<std::size_t>(width) * kChannels;
    Bytes filtered(stride * static_cast<std::size_t>(height));
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* out = filtered.data() + stride * static_cast<std::size_t>(y);
        *out++ = kFilterSub;
        std::array<std::uint8_t, kChannels> left{};
        for (std::int32_t x = 0; x < width; ++x) {
            const hvn::Color c = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const std::array<std::uint8_t, kChannels> now{c.r, c.g, c.b, c.a};
            // Each byte is stored as its difference from the same channel of the pixel to the
            // left, modulo 256: 10 after 250 gives 16. The first pixel of a row is measured
            // against zero. Nothing looks at the row above, which keeps the bands independent.
            for (std::int32_t k = 0; k < kChannels; ++k) {
                *out++ = static_cast<std::uint8_t>(now[k] - left[k]);
            }
            left = now;
        }
    }
    PngBand band;
    band.width = width;
    band.rows = height;
    band.filteredBytes = filtered.size();
    band.adler = static_cast<std::uint32_t>(adler32(1, filtered.data(), static_cast<uInt>(filtered.size())));
    z_stream stream{};
    // Raw deflate: the joined file carries the one zlib header and trailer.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw BandError("zlib refused to start deflating a band");
    }
    // The whole band goes through a single deflate call, so the buffer must hold all of its
    // output; the extra bytes leave room for the flush marker.
    band.deflated.resize(deflateBound(&stream, static_cast<uLong>(filtered.size())) + 16);
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    stream.next_out = band.deflated.data();
    stream.avail_out = static_cast<uInt>(band.deflated.size());
    // A full flush ends on a byte boundary with no history kept: the next band starts afresh.
    const int status = deflate(&stream, Z_FULL_FLUSH);
    band.deflated.resize(band.deflated.size() - stream.avail_out);
    deflateEnd(&stream);
    // Success is Z_OK rather than Z_STREAM_END, because the stream is flushed and not finished.
    // The check follows deflateEnd so that zlib's memory is freed before a throw.
    if (status != Z_OK || stream.avail_in != 0) {
        throw BandError("zlib could not deflate a band");
    }
    return band;
}

// The bands are stacked from top to bottom in the order given. Their heights add up, so two bands
// of 256 rows make a sheet 512 high, and their widths must agree.
Bytes JoinBands(const std::vector<const PngBand*>& bands) {
    if (bands.empty()) {
        throw BandError("a sheet needs at least one band");
    }
    const std::int32_t width = bands.front()->width;
    std::int64_t height = 0;
    Bytes data = {0x78, 0xDA}; // zlib header: deflate, 32 KiB window, best compression
    std::uint32_t adler = 1;
    for (const PngBand* band : bands) {
        if (band->width != width) {
            throw BandError("the bands of a sheet differ in width");
        }
        height += band->rows;
        data.insert(data.end(), band->deflated.begin(), band->deflated.end());
        // Combines the checksums without reading the pixels again; it needs the band's length
        // before compression, not the deflated size.
        adler = static_cast<std::uint32_t>(adler32_combine(adler, band->adler, static_cast<z_off_t>(band->filteredBytes)));
    }
    data.insert(data.end(), {0x03, 0x00}); // an empty final block (fixed codes)
    Put32(data, adler);

    Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    Put32(header, static_cast<std::uint32_t>(width));
    Put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, not interlaced
    Chunk(file, "IHDR", header);
    Chunk(file, "IDAT", data);
    Chunk(file, "IEND", {});
    return file;
}

// Coordinates start at 0 in every band, so two bands of equal size differ through the seed alone.
hvn::Image DrawArtBand(std::int32_t width, std::int32_t rows, std::uint32_t seed) {
    hvn::Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(rows));
    Lcg grain(seed ^ 0x6A09E667u);
    const auto channel = [](double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 1L, 255L)); };
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::array<double, 3> c{};
            for (std::uint32_t k = 0; k < 3; ++k) {
                // Three noise seeds per picture seed keep the channels apart and neighbouring
                // pictures from sharing one: 5 uses 15 to 17, 6 uses 18 to 20.
                const double broad = ValueNoise(x, y, 96.0, 1 << 16, seed * 3 + k);
                const double fine = ValueNoise(x, y, 12.0, 1 << 16, seed * 3 + k + 0x9E37u);
                // With both noise values at 0.5 this gives 36 + 90 + 0 = 126.
                c[k] = 36.0 + 180.0 * broad + 30.0 * (fine - 0.5);
            }
            // A grain of one step on all three channels at a quarter of the pixels, as film or
            // paint gives.
            const std::uint32_t r = grain.Next() >> 29;
            // r is the top three bits, 0 to 7: 0 darkens, 7 brightens and the six values between
            // change nothing.
            const double g = r == 0 ? -1.0 : r == 7 ? 1.0 : 0.0;
            image[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                hvn::Color(channel(c[0] + g), channel(c[1] + g), channel(c[2] + g), 255);
        }
    }
    return image;
}

} // namespace demogame
