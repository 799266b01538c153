#pragma once
// PNG codec over libpng: decodes every colour type and bit depth into 8-bit RGBA, encodes
// 8-bit RGBA with a chosen set of row filters.
#include "framework/media/image_codec.hpp"

namespace hvn {

class ImageFormat_PNG final : public IImageFormat {
public:
    ImageFormat format() const override { return ImageFormat::PNG; }
    const Array<String>& possibleExtensions() const override;
    // The 8-byte PNG signature.
    bool isHeader(const ImageHeader& bytes) const override;
    // From the IHDR chunk; (0, 0) when it is cut short or breaks libpng's rules (its CRC, its
    // sides, its colour type and depth, its methods).
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    // All five row filters.
    bool encode(const Image& image, IWriter& writer) const override;
    bool encode(const Image& image, IWriter& writer, PNGFilter filter) const;
};

} // namespace hvn
