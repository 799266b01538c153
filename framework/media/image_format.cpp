/*
 * Keeps one codec object per image format and routes each request to one of them. Reading goes by
 * content first: findFormat peeks at the leading bytes without moving the reader, so the codec
 * then decodes from the same position. Writing, and decoding with a stated format, go through
 * codecFor, which matches the format value alone. init has to run first: with no codecs registered
 * every lookup fails, and callers get Unspecified, a zero size, an empty result or false.
 */
#include "framework/media/image_format.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/binary_reader.hpp"
#include "framework/core/io/file_system.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/media/image_format_bmp.hpp"
#include "framework/media/image_format_gif.hpp"
#include "framework/media/image_format_jpeg.hpp"
#include "framework/media/image_format_png.hpp"
#include "framework/media/image_format_ppm.hpp"
#include "framework/media/image_format_tga.hpp"
#include "framework/media/image_format_webp.hpp"

namespace hvn {

CImageFormat::~CImageFormat() {
    Logger.write(LogKind::Trace, U"CImageFormat::~CImageFormat()");
}

void CImageFormat::init() {
    Logger.write(LogKind::Trace, U"CImageFormat::init()");
    // Registration order is search order.
    m_codecs.push_back(std::make_unique<ImageFormat_BMP>());
    m_codecs.push_back(std::make_unique<ImageFormat_PNG>());
    m_codecs.push_back(std::make_unique<ImageFormat_JPEG>());
    m_codecs.push_back(std::make_unique<ImageFormat_GIF>());
    m_codecs.push_back(std::make_unique<ImageFormat_PPM>());
    m_codecs.push_back(std::make_unique<ImageFormat_TGA>());
    m_codecs.push_back(std::make_unique<ImageFormat_WebP>());

    String extensions;
    for (const auto& codec : m_codecs) {
        for (const String& extension : codec->possibleExtensions()) {
            if (!extensions.empty()) extensions += U", ";
            extensions += extension;
        }
    }
    Logger.write(LogKind::Debug, U"Supported image file extensions: " + extensions);
    Logger.write(LogKind::Info, U"ℹ️ CImageFormat initialized");
}

const IImageFormat* CImageFormat::findFormat(const IReader& reader, FilePathView path) const {
    if (!reader.isOpen() || !reader.supportsLookahead()) return nullptr;
    ImageHeader header{};
    // Codecs index into the header without being given a length, so a partly filled block must not
    // reach isHeader.
    if (reader.lookahead(header.data(), header.size()) < static_cast<int64>(header.size())) return nullptr;
    // The header wins over the extension: PNG data named .jpg decodes as PNG.
    for (const auto& codec : m_codecs) {
        // The first match wins, so registration order decides between codecs that accept the same
        // bytes. The pointer stays owned by m_codecs.
        if (codec->isHeader(header)) return codec.get();
    }
    return formatOfExtension(path);
}

// The comparison is exact. The bitmap codec, for one, lists "bmp" in lower case without a dot, so
// the extension has to arrive in that form to match.
const IImageFormat* CImageFormat::formatOfExtension(FilePathView path) const {
    if (path.empty()) return nullptr;
    const String extension = FileSystem::Extension(path);
    for (const auto& codec : m_codecs) {
        for (const String& candidate : codec->possibleExtensions()) {
            if (candidate == extension) return codec.get();
        }
    }
    return nullptr;
}

// Null means no registered codec reports this format; callers turn that into an empty result or
// false.
const IImageFormat* CImageFormat::codecFor(ImageFormat format) const {
    for (const auto& codec : m_codecs) {
        if (codec->format() == format) return codec.get();
    }
    return nullptr;
}

ImageFormat CImageFormat::getFormatFromReader(const IReader& reader, FilePathView path) const {
    const IImageFormat* codec = findFormat(reader, path);
    return codec ? codec->format() : ImageFormat::Unspecified;
}

// Searches as formatOfExtension does but needs no reader, so the path may name a file yet to be
// written.
ImageFormat CImageFormat::getFormatFromFilePath(FilePathView path) const {
    if (path.empty()) return ImageFormat::Unspecified;
    const String extension = FileSystem::Extension(path);
    for (const auto& codec : m_codecs) {
        for (const String& candidate : codec->possibleExtensions()) {
            if (candidate == extension) return codec->format();
        }
    }
    return ImageFormat::Unspecified;
}

Point CImageFormat::getSize(const IReader& reader, FilePathView path) const {
    const IImageFormat* codec = findFormat(reader, path);
    // Data too short for the header tests is sized by its name, as a texture decodes it: a
    // bitmap of a few pixels fits in fewer bytes.
    if (codec == nullptr && reader.isOpen() && reader.supportsLookahead()) codec = formatOfExtension(path);
    return codec ? codec->getSize(reader) : Point(0, 0);
}

Image CImageFormat::load(FilePathView path) const {
    BinaryReader reader;
    reader.open(path);
    // A file that failed to open needs no test of its own: findFormat turns down a closed reader
    // and the result is the empty image.
    const IImageFormat* codec = findFormat(reader, path);
    return codec ? codec->decode(reader) : Image();
}

Image CImageFormat::decode(IReader& reader, ImageFormat format) const {
    ImageDecodeLimit none;
    return decode(reader, format, none);
}

Image CImageFormat::decode(IReader& reader, ImageFormat format, ImageDecodeLimit& limit) const {
    // Detection runs only for Unspecified, and the empty path rules out the extension step. A
    // stated format is taken at its word, so the data goes to that codec whatever its header says.
    if (format == ImageFormat::Unspecified) format = getFormatFromReader(reader, FilePathView());
    const IImageFormat* codec = codecFor(format);
    return codec ? codec->decode(reader, limit) : Image();
}

bool CImageFormat::save(const Image& image, ImageFormat format, FilePathView path) const {
    // The path's extension is not consulted: PNG with a name ending in .jpg writes PNG data.
    const IImageFormat* codec = codecFor(format);
    return codec && codec->save(image, path);
}

ByteArray CImageFormat::encode(const Image& image, ImageFormat format) const {
    const IImageFormat* codec = codecFor(format);
    if (!codec) return ByteArray();
    MemoryWriter writer;
    // A codec can fail after writing part of its output; returning a fresh empty array keeps those
    // bytes from the caller.
    if (!codec->encode(image, writer)) return ByteArray();
    return writer.takeByteArray();
}

bool CImageFormat::encodePNG(IWriter& writer, const Image& image, PNGFilter filter) const {
    // The overload that takes a filter is called on the concrete class, hence the cast.
    // dynamic_cast passes null through, so a codec that is not registered ends in false. The JPEG,
    // PPM and WebP variants below work the same way.
    const auto* png = dynamic_cast<const ImageFormat_PNG*>(codecFor(ImageFormat::PNG));
    return png && png->encode(image, writer, filter);
}

bool CImageFormat::encodeJPEG(IWriter& writer, const Image& image, int32 quality) const {
    const auto* jpeg = dynamic_cast<const ImageFormat_JPEG*>(codecFor(ImageFormat::JPEG));
    return jpeg && jpeg->encode(image, writer, quality);
}

bool CImageFormat::encodePPM(IWriter& writer, const Image& image, PPMType type) const {
    const auto* ppm = dynamic_cast<const ImageFormat_PPM*>(codecFor(ImageFormat::PPM));
    return ppm && ppm->encode(image, writer, type);
}

bool CImageFormat::encodeWebP(IWriter& writer, const Image& image, bool lossless, double quality,
                              WebPMethod method) const {
    const auto* webp = dynamic_cast<const ImageFormat_WebP*>(codecFor(ImageFormat::WebP));
    return webp && webp->encode(image, writer, lossless, quality, method);
}

namespace detail {

IHalvernImageFormat* GetImageFormatRegistry() noexcept {
    const HalvernEngine* engine = HalvernEngine::instance;
    return engine ? engine->getImageFormat() : nullptr;
}

} // namespace detail

} // namespace hvn
