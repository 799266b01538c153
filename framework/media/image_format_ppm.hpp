#pragma once
// Netpbm codec for the six variants P1 to P6 (bitmap, greymap and pixmap, as text or binary).
// Its own encode writes "P6"; the type-taking encoder writes any variant.
#include "framework/media/image_codec.hpp"

namespace hvn {

class ImageFormat_PPM final : public IImageFormat {
public:
    ImageFormat format() const override { return ImageFormat::PPM; }
    const Array<String>& possibleExtensions() const override;
    // Netpbm has no reliable signature: found by extension only.
    bool isHeader(const ImageHeader&) const override { return false; }
    // Width and height from the header; (0, 0) when they cannot be read.
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    // "P6".
    bool encode(const Image& image, IWriter& writer) const override;
    // False for a closed writer or a type outside P1..P6; alpha is never written.
    bool encode(const Image& image, IWriter& writer, PPMType type) const;
};

} // namespace hvn
