#pragma once
// WebP codec over libwebp: decodes lossy and lossless files into RGBA, encodes either way.
#include "framework/media/image_codec.hpp"

namespace hvn {

class ImageFormat_WebP final : public IImageFormat {
public:
    // What libwebp's Huffman tables for a lossless stream may take: 5,418 groups without a
    // colour cache, 3,260 with the largest (its own encoder writes at most 2,600). A file that
    // names more is damaged, found before libwebp reads it.
    static constexpr uint64 MaxHuffmanTableBytes = uint64{64} << 20;

    ImageFormat format() const override { return ImageFormat::WebP; }
    const Array<String>& possibleExtensions() const override;
    // "RIFF" at 0 and "WEBP" at 8.
    bool isHeader(const ImageHeader& bytes) const override;
    // From the first 32 bytes, else from up to the first 1024; (0, 0) when neither tells.
    Point getSize(const IReader& reader) const override;
    using IImageFormat::decode;
    // The whole file is read (refused past the limit before), its size and its lossless tables
    // checked, then handed to libwebp.
    Image decode(IReader& reader, ImageDecodeLimit& limit) const override;
    // Lossy, quality 90, WebPMethod::Default.
    bool encode(const Image& image, IWriter& writer) const override;
    // Lossless ignores the quality; lossy clamps it to 0..100.
    bool encode(const Image& image, IWriter& writer, bool lossless, double quality, WebPMethod method) const;
};

} // namespace hvn
