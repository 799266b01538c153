#pragma once
// The image-format registry: picks a codec by the data's header or the file's extension and
// turns files and byte streams into images and back. Engine subsystem (holder index 31).
#include <memory>

#include "framework/core/base/array.hpp"
#include "framework/core/interfaces/image_format.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/image_codec.hpp"
#include "framework/media/image_format_types.hpp"

namespace hvn {

// After init the codec list is read-only; the registry takes no lock.
class CImageFormat final : public IHalvernImageFormat {
public:
    CImageFormat() = default;
    ~CImageFormat() override;

    // Registers the codecs in search order and logs the supported extensions.
    void init() override;
    // The format of the codec findFormat picks, else Unspecified.
    ImageFormat getFormatFromReader(const IReader& reader, FilePathView path) const override;
    // By extension alone; the file is not opened.
    ImageFormat getFormatFromFilePath(FilePathView path) const override;
    Point getSize(const IReader& reader, FilePathView path) const override;
    Image load(FilePathView path) const override;
    // Unspecified detects the format by header only.
    Image decode(IReader& reader, ImageFormat format) const override;
    Image decode(IReader& reader, ImageFormat format, ImageDecodeLimit& limit) const override;
    bool save(const Image& image, ImageFormat format, FilePathView path) const override;
    // Empty when no codec matches or the codec fails.
    ByteArray encode(const Image& image, ImageFormat format) const override;
    bool encodePNG(IWriter& writer, const Image& image, PNGFilter filter) const override;
    bool encodeJPEG(IWriter& writer, const Image& image, int32 quality) const override;
    bool encodePPM(IWriter& writer, const Image& image, PPMType type) const override;
    bool encodeWebP(IWriter& writer, const Image& image, bool lossless, double quality,
                    WebPMethod method) const override;

private:
    // Header first (16 bytes looked ahead), then the path's extension; none when the reader is
    // closed, cannot look ahead or holds fewer than 16 bytes.
    const IImageFormat* findFormat(const IReader& reader, FilePathView path) const;
    const IImageFormat* formatOfExtension(FilePathView path) const;
    const IImageFormat* codecFor(ImageFormat format) const;

    Array<std::unique_ptr<IImageFormat>> m_codecs;
};

namespace detail {
// The running engine's registry; null when no engine runs.
IHalvernImageFormat* GetImageFormatRegistry() noexcept;
} // namespace detail

} // namespace hvn
