#pragma once
// WebP codec over libwebp: decodes lossy and lossless files into RGBA, encodes either way.
#include "framework/media/image_codec.hpp"

namespace hvn {

class ImageFormat_WebP final : public IImageFormat {
public:
    ImageFormat format() const override { return ImageFormat::WebP; }
    const Array<String>& possibleExtensions() const override;
    // "RIFF" at 0 and "WEBP" at 8.
    bool isHeader(const ImageHeader& bytes) const override;
    // From the first 32 bytes, else from up to the first 1024; (0, 0) when neither tells.
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    // Lossy, quality 90, WebPMethod::Default.
    bool encode(const Image& image, IWriter& writer) const override;
    // Lossless ignores the quality; lossy clamps it to 0..100.
    bool encode(const Image& image, IWriter& writer, bool lossless, double quality, WebPMethod method) const;
};

} // namespace hvn
