#pragma once
// Image-format registry: engine holder slot 31. Implemented by hvn::CImageFormat
// (framework/media/image_format_registry.hpp), which owns the codecs.
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"

namespace hvn {

class ByteArray;
class IReader;
class IWriter;
class Image;
struct Point;
enum class ImageFormat : int32;
enum class PNGFilter : int32;
enum class PPMType : int32;
enum class WebPMethod : int32;
struct ImageDecodeLimit;

class IHalvernImageFormat {
public:
    virtual ~IHalvernImageFormat() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // The format of the codec that the header (else the path's extension) picks; Unspecified
    // when none does.
    virtual ImageFormat getFormatFromReader(const IReader& reader, FilePathView path) const = 0;
    // By extension alone; the file is not opened.
    virtual ImageFormat getFormatFromFilePath(FilePathView path) const = 0;
    // (width, height) from the header of the picked codec; (0, 0) when none is picked.
    virtual Point getSize(const IReader& reader, FilePathView path) const = 0;
    // The file decoded; an empty image when it cannot be opened, recognised or decoded.
    virtual Image load(FilePathView path) const = 0;
    // From the reader's position; Unspecified detects the format by header alone.
    virtual Image decode(IReader& reader, ImageFormat format) const = 0;
    // The same, refusing a picture whose pixels would pass the limit before they are allocated:
    // an empty image, the refusal noted in `limit` and not logged.
    virtual Image decode(IReader& reader, ImageFormat format, ImageDecodeLimit& limit) const = 0;
    // False when no codec has the format or the file cannot be written completely.
    virtual bool save(const Image& image, ImageFormat format, FilePathView path) const = 0;
    // The encoded bytes; empty when no codec has the format or the codec fails.
    virtual ByteArray encode(const Image& image, ImageFormat format) const = 0;
    virtual bool encodePNG(IWriter& writer, const Image& image, PNGFilter filter) const = 0;
    // Quality 0..100 (clamped).
    virtual bool encodeJPEG(IWriter& writer, const Image& image, int32 quality) const = 0;
    virtual bool encodePPM(IWriter& writer, const Image& image, PPMType type) const = 0;
    // Lossless ignores the quality (0..100, clamped).
    virtual bool encodeWebP(IWriter& writer, const Image& image, bool lossless, double quality,
                            WebPMethod method) const = 0;
};

} // namespace hvn
