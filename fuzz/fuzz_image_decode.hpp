// Shared body of the image-decoder fuzz targets: arbitrary bytes either give the empty image or
// a consistent one that survives an encode-decode round trip through the same codec.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/media/image_codec.hpp"
#include "fuzz_player_limits.hpp"

// What the codec's own encode-decode round trip keeps.
enum class RoundTrip {
    Exact,    // every pixel
    Opaque,   // every colour; alpha becomes 255
    SizeOnly, // lossy or quantised: only the size
};

// How a decode is held to the player's limits: none (the codec's own), or the picture bound the
// player gives the codec, with every allocation meanwhile (the decoding library's too) counted
// against what that bound may cost: the pixels, the library's working copy of them (a progressive
// JPEG's coefficients take 1.5 times the pixels) and a little more for its side data.
enum class Held { CodecOnly, PlayerLimits };
inline constexpr std::uint64_t kFuzzPictureBytes = std::uint64_t{64} << 20;
inline constexpr std::size_t kFuzzHeldBytes = 3 * kFuzzPictureBytes + (std::size_t{16} << 20);

// `extraHeld`: what the codec's library may hold besides, by its own bound (libwebp's Huffman
// tables).
inline int FuzzImageDecoder(const hvn::IImageFormat& codec, const std::uint8_t* data, std::size_t size,
                            RoundTrip roundTrip, Held held = Held::CodecOnly, std::size_t extraHeld = 0) {
    // Big pictures from tiny headers would make every run slow without reaching new code.
    constexpr std::size_t MaxRoundTripPixels = std::size_t{1} << 16;
    hvn::ReaderView reader(data, size);
    (void)codec.getSize(reader);
    hvn::Image image;
    if (held == Held::PlayerLimits) {
        fuzz_player::WithPlayerLimits(kFuzzHeldBytes + extraHeld, [&] {
            hvn::ImageDecodeLimit limit{.maxBytes = kFuzzPictureBytes};
            image = codec.decode(reader, limit);
        });
    } else {
        image = codec.decode(reader);
    }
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
