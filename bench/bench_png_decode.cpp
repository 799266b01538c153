// Decoding a large PNG through the codec against libpng driven directly from memory: the
// codec's cost beyond libpng's own (reader calls, transforms, the image buffer).
#include <benchmark/benchmark.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/media/image_format_png.hpp"

namespace {

// 4096 x 4096 pixels of 4 bytes make 67,108,864 decoded bytes a pass. Both benchmarks report that
// figure, so their rates compare directly.
constexpr int Side = 4096;

// Smooth gradients with some noise: compresses like a picture, not like a flat fill.
const std::vector<hvn::uint8>& LargePng() {
    // Built on the first call and kept, so both benchmarks decode the same bytes; each calls this
    // before its loop, which leaves the encoding untimed.
    static const std::vector<hvn::uint8> bytes = [] {
        hvn::Image image(Side, Side);
        hvn::uint32 noise = 12345;
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                noise = noise * 1664525u + 1013904223u;
                // Red and green reach at most 4095 / 16 = 255. Blue adds the generator's top 3
                // bits (0 to 7) and may wrap: at the last corner 8190 / 32 = 255, and 255 + 7 is
                // stored as 6.
                image[y][x] = hvn::Color(static_cast<hvn::uint8>(x / 16), static_cast<hvn::uint8>(y / 16),
                                         static_cast<hvn::uint8>((x + y) / 32 + (noise >> 29)), 255);
            }
        }
        hvn::MemoryWriter writer;
        hvn::ImageFormat_PNG().encode(image, writer);
        const hvn::ByteArray array = writer.takeByteArray();
        const auto* data = reinterpret_cast<const hvn::uint8*>(array.data());
        return std::vector<hvn::uint8>(data, data + array.size());
    }();
    return bytes;
}

void BM_DecodeCodec(benchmark::State& state) {
    const std::vector<hvn::uint8>& png = LargePng();
    const hvn::ImageFormat_PNG codec;
    for (auto _ : state) {
        // Made inside the loop, so setting up the reader counts towards the codec's time.
        hvn::ByteArray reader;
        reader.create(png.data(), png.size());
        hvn::Image image = codec.decode(reader);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{Side} * Side * 4);
}
BENCHMARK(BM_DecodeCodec)->Unit(benchmark::kMillisecond);

// A read position over bytes it does not own; they must outlive the decode. pos never passes size.
struct MemorySource {
    const hvn::uint8* data;
    std::size_t size;
    std::size_t pos = 0;
};

void ReadMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* source = static_cast<MemorySource*>(png_get_io_ptr(png));
    // Comparing with what is left avoids the overflow that pos + length could have: with size 100
    // and pos 90, a request for 20 fails as 10 < 20. png_error does not return; it jumps to the
    // setjmp in DecodeLibpng, so the copy below is not reached.
    if (source->size - source->pos < length) png_error(png, "truncated");
    std::memcpy(out, source->data + source->pos, length);
    source->pos += length;
}

// libpng alone: the same transforms into one preallocated buffer.
bool DecodeLibpng(const std::vector<hvn::uint8>& bytes, std::vector<hvn::uint8>& pixels,
                  std::vector<png_bytep>& rows) {
    MemorySource source{bytes.data(), bytes.size()};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 at first and nonzero when a libpng error jumps back here. png and info are
    // set before it and unchanged until the final destroy, so they are still valid to free. The
    // vectors belong to the caller, so the jump skips no destructor in this function.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, ReadMemory);
    png_read_info(png, info);
    // Together these four bring palette, grey, 16-bit and alpha-less files to 8-bit RGBA; the
    // filler is added only where there is no alpha.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    // Must follow the transforms and precede png_get_rowbytes, which then gives the transformed
    // row: 4096 x 4 = 16,384 bytes here.
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    pixels.resize(rowBytes * height);
    rows.resize(height);
    // The row pointers point into pixels, so they are taken after its resize; resizing it again
    // would leave them dangling.
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
    png_read_image(png, rows.data());
    // Reads the chunks after the pixels up to the end of the file; the null info discards what
    // they hold.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

void BM_DecodeLibpng(benchmark::State& state) {
    const std::vector<hvn::uint8>& png = LargePng();
    for (auto _ : state) {
        // Fresh buffers each time, as the codec allocates a fresh image.
        std::vector<hvn::uint8> pixels;
        std::vector<png_bytep> rows;
        if (!DecodeLibpng(png, pixels, rows)) state.SkipWithError("libpng failed");
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t{Side} * Side * 4);
}
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond);

} // namespace
