#pragma once
// Truevision TGA codec: reads uncompressed true-colour files of 24 and 32 bits per pixel,
// writes uncompressed 32-bit top-down files.
#include "framework/media/image_codec.hpp"

namespace hvn {

class ImageFormat_TGA final : public IImageFormat {
public:
    ImageFormat format() const override { return ImageFormat::TGA; }
    const Array<String>& possibleExtensions() const override;
    // TGA has no signature: found by extension only.
    bool isHeader(const ImageHeader&) const override { return false; }
    // From the header, unvalidated; (0, 0) for fewer than 16 bytes.
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    bool encode(const Image& image, IWriter& writer) const override;
};

} // namespace hvn
