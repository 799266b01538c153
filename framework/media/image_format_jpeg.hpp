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
    // SOI and a first marker that may follow it (an APPn, a table, a comment, a frame): FF D8 FF
    // then C0 to FE, the restarts, SOI, EOI and SOS aside.
    bool isHeader(const ImageHeader& bytes) const override;
    // Walks the markers as libjpeg walks them (stray bytes between segments skipped) to the frame
    // header, wherever it stands; (0, 0) when there is none, or when it is one the decoder cannot
    // show (other than 8-bit samples of one or three components: CMYK never is).
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    // Quality 90.
    bool encode(const Image& image, IWriter& writer) const override;
    // Quality is clamped to 0..100; alpha is dropped.
    bool encode(const Image& image, IWriter& writer, int32 quality) const;
};

} // namespace hvn
