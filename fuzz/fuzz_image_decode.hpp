// Shared body of the image-decoder fuzz targets: arbitrary bytes either give the empty image or
// a consistent one that survives an encode-decode round trip through the same codec.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/media/image_codec.hpp"

// What the codec's own encode-decode round trip keeps.
enum class RoundTrip {
    Exact,    // every pixel
    Opaque,   // every colour; alpha becomes 255
    SizeOnly, // lossy or quantised: only the size
};

inline int FuzzImageDecoder(const hvn::IImageFormat& codec, const std::uint8_t* data, std::size_t size,
                            RoundTrip roundTrip) {
    // Big pictures from tiny headers would make every run slow without reaching new code.
    constexpr std::size_t MaxRoundTripPixels = std::size_t{1} << 16;
    hvn::ReaderView reader(data, size);
    (void)codec.getSize(reader);
    const hvn::Image image = codec.decode(reader);
    if (image.isEmpty()) return 0;
    if (image.width() < 1 || image.width() > 8192 || image.height() < 1 || image.height() > 8192 ||
        image.asArray().size() != static_cast<std::size_t>(image.width()) * image.height()) {
        std::abort(); // a decoded image must have the size it reports, within the limit
    }
    if (image.num_pixels() > MaxRoundTripPixels) return 0;

    hvn::MemoryWriter writer;
    if (!codec.encode(image, writer)) std::abort();
    hvn::ByteArray encoded = writer.takeByteArray();
    const hvn::Image again = codec.decode(encoded);
    if (again.size() != image.size()) std::abort();
    if (roundTrip == RoundTrip::SizeOnly) return 0;
    hvn::Image expected = image;
    if (roundTrip == RoundTrip::Opaque) expected.forEachPixel([](hvn::Color& c) { c.a = 255; });
    if (again.asArray() != expected.asArray()) std::abort();
    return 0;
}
