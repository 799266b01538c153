// Shared body of the image-decoder fuzz targets: arbitrary bytes either give the empty image or
// a consistent one that survives an encode-decode round trip through the same codec.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "framework/core/byte_array.hpp"
#include "framework/core/memory_writer.hpp"
#include "framework/media/image_codec.hpp"

inline int FuzzImageDecoder(const hvn::IImageFormat& codec, const std::uint8_t* data, std::size_t size,
                            bool keepsAlpha) {
    hvn::ReaderView reader(data, size);
    (void)codec.getSize(reader);
    const hvn::Image image = codec.decode(reader);
    if (image.isEmpty()) return 0;
    if (image.width() < 1 || image.width() > 8192 || image.height() < 1 || image.height() > 8192 ||
        image.asArray().size() != static_cast<std::size_t>(image.width()) * image.height()) {
        std::abort(); // a decoded image must have the size it reports, within the limit
    }

    hvn::MemoryWriter writer;
    if (!codec.encode(image, writer)) std::abort();
    hvn::ByteArray encoded = writer.takeByteArray();
    const hvn::Image again = codec.decode(encoded);
    hvn::Image expected = image;
    if (!keepsAlpha) expected.forEachPixel([](hvn::Color& c) { c.a = 255; });
    if (again.size() != expected.size() || again.asArray() != expected.asArray()) std::abort();
    return 0;
}
