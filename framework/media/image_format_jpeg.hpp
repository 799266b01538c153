#pragma once
// JPEG codec over libjpeg-turbo: decodes to opaque RGBA through its libjpeg interface, with the
// scans of a progressive picture bounded by its size; encodes through TurboJPEG with 4:2:0 chroma
// subsampling at a chosen quality.
#include "framework/media/image_codec.hpp"

namespace hvn {

class ImageFormat_JPEG final : public IImageFormat {
public:
    ImageFormat format() const override { return ImageFormat::JPEG; }
    const Array<String>& possibleExtensions() const override;
    // FF D8 FF E0 with "JFIF" or FF D8 FF E1 with "Exif" at bytes 6-9; other JPEGs go by extension.
    bool isHeader(const ImageHeader& bytes) const override;
    // Walks the marker segments to the frame header; (0, 0) when it cannot.
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    // Quality 90.
    bool encode(const Image& image, IWriter& writer) const override;
    // Quality is clamped to 0..100; alpha is dropped.
    bool encode(const Image& image, IWriter& writer, int32 quality) const;
};

} // namespace hvn
