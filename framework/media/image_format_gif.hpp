#pragma once
// GIF codec over giflib: decodes the first frame into RGBA, encodes a one-frame GIF89a with a
// quantised palette of up to 256 colours (one of them transparent when a pixel has alpha 0).
#include "framework/media/image_codec.hpp"

namespace hvn {

class ImageFormat_GIF final : public IImageFormat {
public:
    ImageFormat format() const override { return ImageFormat::GIF; }
    const Array<String>& possibleExtensions() const override;
    // "GIF87a" or "GIF89a".
    bool isHeader(const ImageHeader& bytes) const override;
    // The logical screen size; (0, 0) for fewer than 10 bytes.
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    bool encode(const Image& image, IWriter& writer) const override;
};

} // namespace hvn
