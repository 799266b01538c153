/*
 * Reads uncompressed 8-, 24- and 32-bit bitmaps with a 40-byte information header, and writes
 * 24-bit ones. decode checks the header fields, then the data length, then the caller's limit, and
 * allocates the image only when all of them pass; ConvertRow then turns batches of stored rows
 * into pixels. encode builds the header and sends the rows through one reused buffer. Multi-byte
 * fields are assembled byte by byte in little-endian order, so host byte order and alignment do
 * not matter.
 */
#include "framework/media/image_format_bmp.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/media/image_codec_log.hpp"

namespace hvn {

namespace {

constexpr int64 FileHeaderSize = 14;
constexpr int64 InfoHeaderSize = 40;
constexpr int64 HeaderSize = FileHeaderSize + InfoHeaderSize; // 54
// Room for 256 four-byte entries, as many as an 8-bit index can address.
constexpr int64 PaletteSize = 256 * 4;
constexpr int64 RowsPerBatch = 4;

uint16 ReadLE16(const uint8* p) noexcept {
    return static_cast<uint16>(p[0] | (p[1] << 8));
}

uint32 ReadLE32(const uint8* p) noexcept {
    // Each byte is widened before its shift, since a promoted int shifted by 24 could reach the
    // sign bit. The bytes 36 04 00 00 (hex) give 0x436, or 1078.
    return uint32{p[0]} | (uint32{p[1]} << 8) | (uint32{p[2]} << 16) | (uint32{p[3]} << 24);
}

void WriteLE16(uint8* p, uint32 v) noexcept {
    p[0] = static_cast<uint8>(v);
    p[1] = static_cast<uint8>(v >> 8);
}

void WriteLE32(uint8* p, uint32 v) noexcept {
    WriteLE16(p, v);
    WriteLE16(p + 2, v >> 16);
}

int64 Stride(int64 width, uint32 bitsPerPixel) noexcept {
    // Rows are padded to a multiple of four bytes: adding 3 and clearing the two low bits rounds
    // up. Five pixels at 24 bits take 15 bytes and become 16; four take 12 and stay 12.
    return ((width * bitsPerPixel / 8) + 3) & ~int64{3};
}

void Fail(const char32_t* reason) {
    LogCodecFailure(U"ImageFormat_BMP::decode()", reason);
}

// One stored row into image row `row` of the given pixel layout.
void ConvertRow(const uint8* src, Color* dst, int32 width, uint32 bitsPerPixel, const uint8* palette) noexcept {
    // Stored pixels run blue, green, red, so the indices are reversed for Color. The 8- and 24-bit
    // forms become opaque; at 32 bits the fourth byte is used as alpha unchanged.
    switch (bitsPerPixel) {
    case 8:
        for (int32 x = 0; x < width; ++x) {
            // The buffer spans all 256 entries and starts zeroed, so an index beyond the stored
            // colours stays in bounds and gives opaque black.
            const uint8* entry = palette + src[x] * 4;
            dst[x] = Color(entry[2], entry[1], entry[0], 255);
        }
        break;
    case 24:
        for (int32 x = 0; x < width; ++x, src += 3) dst[x] = Color(src[2], src[1], src[0], 255);
        break;
    default: // 32
        for (int32 x = 0; x < width; ++x, src += 4) dst[x] = Color(src[2], src[1], src[0], src[3]);
        break;
    }
}

} // namespace

const Array<String>& ImageFormat_BMP::possibleExtensions() const {
    static const Array<String> extensions{U"bmp"};
    return extensions;
}

bool ImageFormat_BMP::isHeader(const ImageHeader& bytes) const {
    return bytes[0] == 'B' && bytes[1] == 'M';
}

Point ImageFormat_BMP::getSize(const IReader& reader) const {
    // 26 bytes reach exactly to the end of the height field at offsets 22 to 25.
    uint8 header[26];
    if (reader.lookahead(header, sizeof(header)) < static_cast<int64>(sizeof(header))) return Point(0, 0);
    const auto width = static_cast<int32>(ReadLE32(header + 18));
    // Held in 64 bits so that negating the lowest 32-bit value cannot overflow. A negative height
    // only marks the row order: -480 is reported as 480.
    const int64 height = static_cast<int32>(ReadLE32(header + 22));
    // |INT32_MIN| does not fit; it is no real size either way.
    return Point(width, static_cast<int32>(height < 0 ? (-height > INT32_MAX ? 0 : -height) : height));
}

Image ImageFormat_BMP::decode(IReader& reader, ImageDecodeLimit& limit) const {
    uint8 header[HeaderSize];
    if (reader.read(header, HeaderSize) < HeaderSize) {
        Fail(U"the header is truncated");
        return Image();
    }
    // The offsets read below hold for this header length, so it is tested before them.
    if (ReadLE32(header + 14) != InfoHeaderSize) {
        Fail(U"only the 40-byte information header is supported");
        return Image();
    }
    if (ReadLE32(header + 30) != 0) {
        Fail(U"compressed bitmaps are not supported");
        return Image();
    }
    const int64 width = static_cast<int32>(ReadLE32(header + 18));
    const int64 storedHeight = static_cast<int32>(ReadLE32(header + 22));
    // A positive height means the bottom row is stored first, a negative one the top row.
    const bool bottomUp = storedHeight > 0;
    const int64 height = bottomUp ? storedHeight : -storedHeight;
    if (width < 1 || width > static_cast<int64>(Image::MaxSide) || height < 1 ||
        height > static_cast<int64>(Image::MaxSide)) {
        LogCodecFailure(U"ImageFormat_BMP::decode()",
                        FormatPlaceholders(U"Image size ({}x{}) not supported", width, height));
        return Image();
    }
    const uint32 bitsPerPixel = ReadLE16(header + 28);
    if (bitsPerPixel != 8 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        LogCodecFailure(U"ImageFormat_BMP::decode()",
                        FormatPlaceholders(U"{} bits per pixel are not supported", bitsPerPixel));
        return Image();
    }

    // The palette holds "colours used" entries (0 means 256), and the pixels start at the
    // offset field when that lies beyond the palette; writers that pad the palette to 256
    // entries and put the pixels right after it read the same either way.
    const uint32 colorsUsed = ReadLE32(header + 46);
    // More than 256 entries would overrun the fixed palette buffer.
    if (bitsPerPixel == 8 && colorsUsed > 256) {
        LogCodecFailure(U"ImageFormat_BMP::decode()",
                        FormatPlaceholders(U"a palette of {} colours is not supported", colorsUsed));
        return Image();
    }
    // Zero at 24 and 32 bits, where any palette present is passed over as part of the gap.
    const int64 paletteBytes = bitsPerPixel == 8 ? int64{colorsUsed == 0 ? 256 : colorsUsed} * 4 : 0;
    const int64 pixelOffset = ReadLE32(header + 10);
    // With the pixels at offset 1078, a palette of 256 colours leaves 1078 - 54 - 1024 = 0 bytes
    // to skip, and one of 16 colours leaves 960. An offset pointing into the headers or palette
    // goes negative and counts as no gap.
    const int64 gap = std::max<int64>(pixelOffset - HeaderSize - paletteBytes, 0);

    // The rows are stored uncompressed: a file too short for them is damaged, told before the
    // limit is asked for pixels it cannot hold.
    const int64 stride = Stride(width, bitsPerPixel);
    // The reader already stands past the 54 header bytes, so the difference is what remains. The
    // last row's padding is required too.
    if (reader.size() - reader.getPos() < paletteBytes + gap + stride * height) {
        Fail(U"the pixel data is truncated");
        return Image();
    }
    // The decode's work: a batch of stored rows.
    if (!limit.admits(static_cast<uint64>(width), static_cast<uint64>(height)) ||
        !limit.admitsWork(static_cast<uint64>(stride * RowsPerBatch))) {
        return Image();
    }

    uint8 palette[PaletteSize] = {};
    if (reader.read(palette, paletteBytes) < paletteBytes) {
        Fail(U"the pixel data is truncated");
        return Image();
    }
    reader.skip(gap);

    Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    std::vector<uint8> batch(static_cast<std::size_t>(stride * RowsPerBatch));
    for (int64 first = 0; first < height; first += RowsPerBatch) {
        // The last batch may be short: a height of 10 is read as 4, 4 and 2 rows.
        const int64 rows = std::min(RowsPerBatch, height - first);
        if (reader.read(batch.data(), stride * rows) < stride * rows) {
            Fail(U"the pixel data is truncated");
            // Rows already converted are dropped, so callers get a whole image or an empty one.
            return Image();
        }
        for (int64 i = 0; i < rows; ++i) {
            const int64 stored = first + i;
            // In a bottom-up file of height 10, stored row 0 becomes image row 9 and stored row 9
            // becomes row 0.
            const int64 row = bottomUp ? height - 1 - stored : stored;
            ConvertRow(batch.data() + i * stride, image[static_cast<std::size_t>(row)], static_cast<int32>(width),
                       bitsPerPixel, palette);
        }
    }
    return image;
}

bool ImageFormat_BMP::encode(const Image& image, IWriter& writer) const {
    if (!writer.isOpen()) return false;
    if (image.isEmpty()) {
        LogCodecFailure(U"ImageFormat_BMP::encode()", U"Image is empty");
        return false;
    }
    const int64 width = image.width();
    const int64 height = image.height();
    // Alpha is not stored at 24 bits, so an image written here decodes as opaque.
    const int64 stride = Stride(width, 24);
    const auto pixelBytes = static_cast<uint32>(stride * height);

    // Fields not set below stay zero, among them compression at offset 30, which decode requires
    // to be zero.
    uint8 header[HeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    // The total file size: a 3 x 2 image has a stride of 12, so 24 pixel bytes and 78 in all.
    WriteLE32(header + 2, static_cast<uint32>(HeaderSize) + pixelBytes);
    WriteLE32(header + 10, static_cast<uint32>(HeaderSize));
    WriteLE32(header + 14, static_cast<uint32>(InfoHeaderSize));
    WriteLE32(header + 18, static_cast<uint32>(width));
    // Written as positive, which declares bottom-up order; the row loop below must therefore start
    // at the last row.
    WriteLE32(header + 22, static_cast<uint32>(height));
    WriteLE16(header + 26, 1);
    WriteLE16(header + 28, 24);
    WriteLE32(header + 34, pixelBytes);
    if (writer.write(header, HeaderSize) != HeaderSize) {
        LogCodecFailure(U"ImageFormat_BMP::encode()", U"writing failed");
        return false;
    }

    // Padding bytes stay zero: only the colour bytes are overwritten per row.
    std::vector<uint8> row(static_cast<std::size_t>(stride), 0);
    for (int64 y = height - 1; y >= 0; --y) {
        const Color* src = image[static_cast<std::size_t>(y)];
        uint8* dst = row.data();
        for (int64 x = 0; x < width; ++x, dst += 3) {
            dst[0] = src[x].b;
            dst[1] = src[x].g;
            dst[2] = src[x].r;
        }
        // On failure the header and earlier rows may already be in the writer; only the false
        // result tells the caller that the output is incomplete.
        if (writer.write(row.data(), stride) != stride) {
            LogCodecFailure(U"ImageFormat_BMP::encode()", U"writing failed");
            return false;
        }
    }
    return true;
}

} // namespace hvn
