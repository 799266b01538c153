#include "framework/media/image_format_jpeg.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image_codec_log.hpp"

namespace hvn {

namespace {

constexpr int32 DefaultQuality = 90;

struct TjDestroy {
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjDestroy>;

struct TjFree {
    void operator()(unsigned char* buffer) const noexcept { tjFree(buffer); }
};

uint32 ReadBE16(const uint8* p) noexcept {
    return (uint32{p[0]} << 8) | p[1];
}

bool IsApplicationHeader(const uint8* bytes) noexcept {
    if (bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return false;
    return (bytes[3] == 0xE0 && std::memcmp(bytes + 6, "JFIF", 4) == 0) ||
           (bytes[3] == 0xE1 && std::memcmp(bytes + 6, "Exif", 4) == 0);
}

bool IsStartOfFrame(uint8 code) noexcept {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

String LibraryError(void* handle) {
    return Unicode::Widen(tjGetErrorStr2(handle));
}

} // namespace

const Array<String>& ImageFormat_JPEG::possibleExtensions() const {
    static const Array<String> extensions{U"jpg", U"jpeg"};
    return extensions;
}

bool ImageFormat_JPEG::isHeader(const ImageHeader& bytes) const {
    return IsApplicationHeader(bytes.data());
}

Point ImageFormat_JPEG::getSize(const IReader& reader) const {
    uint8 segment[24];
    if (reader.lookahead(segment, sizeof(segment)) < static_cast<int64>(sizeof(segment))) return Point(0, 0);
    const int64 base = reader.getPos();
    const int64 total = reader.size() - base;
    if (segment[0] != 0xFF || segment[1] != 0xD8 || segment[2] != 0xFF) return Point(0, 0);
    const bool named = IsApplicationHeader(segment);
    // `segment` holds the 12 bytes from p on.
    int64 p = 2;
    std::memmove(segment, segment + p, 12);
    // Without a JFIF or Exif segment first, the segment at 2 is taken as the frame header.
    while (named && !IsStartOfFrame(segment[1])) {
        p += 2 + ReadBE16(segment + 2);
        if (p + 12 > total) return Point(0, 0);
        if (reader.lookahead(segment, base + p, 12) < 12 || segment[0] != 0xFF) return Point(0, 0);
    }
    return Point(static_cast<int32>(ReadBE16(segment + 7)), static_cast<int32>(ReadBE16(segment + 5)));
}

Image ImageFormat_JPEG::decode(IReader& reader, ImageDecodeLimit& limit) const {
    constexpr const char32_t* function = U"ImageFormat_JPEG::decode()";
    std::vector<uint8> data;
    if (!detail::ReadRest(reader, data) || data.empty()) {
        LogCodecFailure(function, U"the data could not be read");
        return Image();
    }
    const TjHandle handle(tjInitDecompress());
    if (!handle) {
        LogCodecFailure(function, U"tjInitDecompress() failed");
        return Image();
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle.get(), data.data(), static_cast<unsigned long>(data.size()), &width, &height,
                            &subsampling, &colorspace) != 0) {
        LogCodecFailure(function, LibraryError(handle.get()));
        return Image();
    }
    if (width < 1 || height < 1 || width > static_cast<int>(Image::MaxSide) ||
        height > static_cast<int>(Image::MaxSide)) {
        LogCodecFailure(function, FormatPlaceholders(U"Image size ({}x{}) not supported", width, height));
        return Image();
    }
    if (!limit.admits(static_cast<uint64>(width), static_cast<uint64>(height))) return Image();
    Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    // Once the header reads, what was decoded is the result: a warning (stray bytes, a cut-off
    // scan) still leaves a usable picture, and an error keeps the rows decoded before it. Hostile
    // progressive files are capped in their number of scans.
    if (tjDecompress2(handle.get(), data.data(), static_cast<unsigned long>(data.size()), image.dataAsUint8(), width,
                      width * 4, height, TJPF_RGBA, TJFLAG_LIMITSCANS) != 0) {
        if (tjGetErrorCode(handle.get()) == TJERR_WARNING) {
            Logger.write(LogKind::Warning, String(function) + U": " + LibraryError(handle.get()));
        } else {
            LogCodecFailure(function, LibraryError(handle.get()));
        }
    }
    return image;
}

bool ImageFormat_JPEG::encode(const Image& image, IWriter& writer) const {
    return encode(image, writer, DefaultQuality);
}

bool ImageFormat_JPEG::encode(const Image& image, IWriter& writer, int32 quality) const {
    constexpr const char32_t* function = U"ImageFormat_JPEG::encode()";
    if (!writer.isOpen()) return false;
    if (image.isEmpty()) {
        LogCodecFailure(function, U"Image is empty");
        return false;
    }
    quality = std::clamp(quality, 0, 100);
    const int width = image.width();
    const int height = image.height();
    const TjHandle handle(tjInitCompress());
    if (!handle) {
        LogCodecFailure(function, U"tjInitCompress() failed");
        return false;
    }
    // The worst-case size, so the library never reallocates.
    unsigned long size = tjBufSize(width, height, TJSAMP_420);
    std::unique_ptr<unsigned char, TjFree> buffer(tjAlloc(static_cast<int>(size)));
    if (!buffer) {
        LogCodecFailure(function, U"tjAlloc() failed");
        return false;
    }
    unsigned char* out = buffer.get();
    if (tjCompress2(handle.get(), image.dataAsUint8(), width, width * 4, height, TJPF_RGBA, &out, &size, TJSAMP_420,
                    quality, TJFLAG_NOREALLOC) != 0) {
        LogCodecFailure(function, LibraryError(handle.get()));
        return false;
    }
    if (writer.write(out, static_cast<int64>(size)) != static_cast<int64>(size)) {
        LogCodecFailure(function, U"writing failed");
        return false;
    }
    return true;
}

} // namespace hvn
