/*
 * Reads and writes uncompressed true-colour TGA data through the reader and writer interfaces.
 * Decoding checks the 18-byte header, then the stored length, then the caller's limit, and only
 * after that allocates the image and converts it row by row through one reused buffer. A failed
 * check gives an empty image; bad data is logged here, while a refusal by the limit is left for
 * the caller to report. Encoding writes a header in the layout that decoding accepts, followed by
 * the rows in image order.
 */
#include "framework/media/image_format_tga.hpp"

#include <vector>

#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/media/image_codec_log.hpp"

namespace hvn {

namespace {

constexpr int64 TgaHeaderSize = 18;
constexpr uint8 TrueColorType = 2;
constexpr uint8 TopDown = 0x20;

// Low byte first whatever the host's byte order: 0x80, 0x02 gives 128 + 2 * 256 = 640.
uint32 ReadTgaLE16(const uint8* p) noexcept {
    return uint32{p[0]} | (uint32{p[1]} << 8);
}

void FailTga(StringView reason) {
    LogCodecFailure(U"ImageFormat_TGA::decode()", reason);
}

} // namespace

const Array<String>& ImageFormat_TGA::possibleExtensions() const {
    static const Array<String> extensions{U"tga"};
    return extensions;
}

Point ImageFormat_TGA::getSize(const IReader& reader) const {
    // The height ends at byte 15, so the last two header bytes are not needed here.
    uint8 header[16];
    if (reader.lookahead(header, sizeof(header)) < static_cast<int64>(sizeof(header))) return Point(0, 0);
    return Point(static_cast<int32>(ReadTgaLE16(header + 12)), static_cast<int32>(ReadTgaLE16(header + 14)));
}

Image ImageFormat_TGA::decode(IReader& reader, ImageDecodeLimit& limit) const {
    uint8 header[TgaHeaderSize];
    if (reader.read(header, TgaHeaderSize) < TgaHeaderSize) {
        FailTga(U"the header is truncated");
        return Image();
    }
    const uint32 bitsPerPixel = header[16];
    // Past this check a pixel is exactly 3 or 4 bytes, which the row loop relies on when it picks
    // the alpha.
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        FailTga(FormatPlaceholders(U"{} bits per pixel are not supported", bitsPerPixel));
        return Image();
    }
    // Run-length and colour-mapped data would be read as garbage pixels.
    if (header[2] != TrueColorType) {
        FailTga(FormatPlaceholders(U"image type {} is not supported", header[2]));
        return Image();
    }
    const int64 width = ReadTgaLE16(header + 12);
    const int64 height = ReadTgaLE16(header + 14);
    if (width < 1 || height < 1 || width > static_cast<int64>(Image::MaxSide) ||
        height > static_cast<int64>(Image::MaxSide)) {
        FailTga(FormatPlaceholders(U"Image size ({}x{}) not supported", width, height));
        return Image();
    }
    // The image ID, then a colour map if the file carries one next to its true-colour pixels.
    const int64 idLength = header[0];
    // Entry bits round up to whole bytes: 256 entries of 15 bits take 256 * 2 = 512 bytes. The map
    // is only skipped, never applied.
    const int64 mapBytes = header[1] == 1 ? int64{ReadTgaLE16(header + 5)} * ((header[7] + 7) / 8) : 0;
    const int64 bytesPerPixel = bitsPerPixel / 8;
    // Kept in 64 bits: 16-bit sides times 4 bytes a pixel can pass 32 bits once multiplied by the
    // height.
    const int64 stride = width * bytesPerPixel;
    // Stored uncompressed: a file too short for its rows is damaged, told before the limit is asked.
    if (reader.size() - reader.getPos() < idLength + mapBytes + stride * height) {
        FailTga(U"the pixel data is truncated");
        return Image();
    }
    // Pixels are asked for before work, because a refusal of the work reports the bytes admitted
    // for the pixels.
    if (!limit.admits(static_cast<uint64>(width), static_cast<uint64>(height)) ||
        !limit.admitsWork(static_cast<uint64>(stride))) { // a stored row
        return Image();
    }
    reader.skip(idLength + mapBytes);

    Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    const bool topDown = (header[17] & TopDown) != 0;
    std::vector<uint8> row(static_cast<std::size_t>(stride));
    for (int64 stored = 0; stored < height; ++stored) {
        // A read can still come up short after the size check; the partly filled image is then
        // dropped.
        if (reader.read(row.data(), stride) < stride) {
            FailTga(U"the pixel data is truncated");
            return Image();
        }
        // Without the flag the first stored row is the bottom one: at height 3, stored row 0 goes
        // to image row 2.
        Color* dst = image[static_cast<std::size_t>(topDown ? stored : height - 1 - stored)];
        const uint8* src = row.data();
        for (int64 x = 0; x < width; ++x, src += bytesPerPixel) {
            // Stored as blue, green, red and perhaps alpha; 24-bit pixels become opaque.
            dst[x] = Color(src[2], src[1], src[0], bytesPerPixel == 4 ? src[3] : 255);
        }
    }
    return image;
}

bool ImageFormat_TGA::encode(const Image& image, IWriter& writer) const {
    constexpr const char32_t* function = U"ImageFormat_TGA::encode()";
    if (!writer.isOpen()) return false;
    if (image.isEmpty()) {
        LogCodecFailure(function, U"Image is empty");
        return false;
    }
    const auto width = static_cast<uint32>(image.width());
    const auto height = static_cast<uint32>(image.height());
    // The zeroed fields state no image ID and no colour map, so pixels start right at byte 18.
    uint8 header[TgaHeaderSize] = {};
    header[2] = TrueColorType;
    header[12] = static_cast<uint8>(width);
    header[13] = static_cast<uint8>(width >> 8);
    header[14] = static_cast<uint8>(height);
    header[15] = static_cast<uint8>(height >> 8);
    header[16] = 32;
    header[17] = TopDown;
    if (writer.write(header, TgaHeaderSize) != TgaHeaderSize) {
        LogCodecFailure(function, U"writing failed");
        return false;
    }
    std::vector<uint8> row(static_cast<std::size_t>(width) * 4);
    const auto stride = static_cast<int64>(row.size());
    for (uint32 y = 0; y < height; ++y) {
        const Color* src = image[y];
        for (uint32 x = 0; x < width; ++x) {
            uint8* dst = row.data() + static_cast<std::size_t>(x) * 4;
            dst[0] = src[x].b;
            dst[1] = src[x].g;
            dst[2] = src[x].r;
            dst[3] = src[x].a;
        }
        // A failure here leaves the header and earlier rows already handed to the writer; nothing
        // is rolled back.
        if (writer.write(row.data(), stride) != stride) {
            LogCodecFailure(function, U"writing failed");
            return false;
        }
    }
    return true;
}

} // namespace hvn
