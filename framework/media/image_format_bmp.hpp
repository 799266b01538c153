#pragma once
// Windows bitmap codec: reads uncompressed 8-, 24- and 32-bit bitmaps with the 40-byte
// information header, writes 24-bit bottom-up bitmaps.
#include "framework/media/image_codec.hpp"

namespace hvn {

class ImageFormat_BMP final : public IImageFormat {
public:
    ImageFormat format() const override { return ImageFormat::BMP; }
    const Array<String>& possibleExtensions() const override;
    // "BM".
    bool isHeader(const ImageHeader& bytes) const override;
    // Width and |height| from the header, unvalidated; (0, 0) for fewer than 26 bytes.
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    bool encode(const Image& image, IWriter& writer) const override;
};

} // namespace hvn
