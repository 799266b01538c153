#include "framework/media/image_format_png.hpp"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <limits>
#include <vector>

#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/media/image_codec_log.hpp"

namespace hvn {

namespace {

constexpr uint8 Signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Deflate cannot expand data by more than about 1032:1, so a stream shorter than
// rawBytes / MaxDeflateRatio cannot hold the image: it is refused before the pixels are allocated.
constexpr int64 MaxDeflateRatio = 1032;
// A chunk stating more is refused (IDAT aside: libpng allows it what the picture's size needs).
constexpr png_alloc_size_t MaxChunkBytes = 8 * 1024 * 1024;
// libpng's words for a chunk past MaxChunkBytes, which it only warns about.
constexpr const char* ChunkTooLarge = "chunk data is too large";

// The chunks libpng goes on handling: the critical ones and the two the decoder uses. Every other
// (texts, profiles, sPLT, private chunks) is skipped in small reads without being kept, so the
// side data costs no memory and the decoded-bytes limit is the whole cost.
constexpr png_byte UsedAncillaryChunks[] = {'g', 'A', 'M', 'A', '\0', 't', 'R', 'N', 'S', '\0'};

// libpng reports errors through these callbacks, which longjmp back to the setjmp in
// Decode/Encode. The functions in between keep no objects with destructors on their frames.
struct PngContext {
    IReader* reader = nullptr;
    IWriter* writer = nullptr;
    char message[160] = {};
};

void OnError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    std::strncpy(context->message, message ? message : "unknown error", sizeof(context->message) - 1);
    png_longjmp(png, 1);
}

void OnWarning(png_structp png, png_const_charp message) {
    // Warnings (a bad ancillary chunk's CRC, ...) leave the image usable; a chunk past the size
    // limit does not, as libpng would go on and allocate what it states.
    if (message && std::strstr(message, ChunkTooLarge)) png_error(png, message);
}

// libpng's words when an allocation fails ("Out of memory", "insufficient memory to read chunk").
bool OutOfMemory(const char* message) {
    return std::strstr(message, "ut of memory") != nullptr || std::strstr(message, "nsufficient memory") != nullptr;
}

void ReadData(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (context->reader->read(data, static_cast<int64>(length)) != static_cast<int64>(length)) {
        png_error(png, "the data is truncated");
    }
}

void WriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    if (context->writer->write(data, static_cast<int64>(length)) != static_cast<int64>(length)) {
        png_error(png, "writing failed");
    }
}

void FlushData(png_structp) {}

struct ReadStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::vector<png_bytep> rows;
    ~ReadStructs() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteStructs {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStructs() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

enum class DecodeResult { Ok, Failed, Damaged, TooLarge, OverLimit, Truncated };

// What the IHDR states, as libpng's own rules take it (png_handle_IHDR, png_check_IHDR): the
// size, and the raw (filtered, uncompressed) bytes of its rows; or why libpng would refuse the
// header, which no charge comes before.
struct Stated {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int64 rawBytes = 0;
    const char* damage = nullptr;
};

// The depths PNG allows for a colour type, as a bit set; 0 for a type PNG does not have.
constexpr unsigned AllowedDepths(uint8 colorType) noexcept {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY: return 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16;
    case PNG_COLOR_TYPE_PALETTE: return 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8;
    default: return 1u << 8 | 1u << 16;
    }
}

constexpr int64 Channels(uint8 colorType) noexcept {
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 0;
    }
}

// The signature and the whole IHDR chunk (its CRC too), which every PNG starts with.
constexpr int64 HeaderBytes = 8 + 8 + 13 + 4;

Stated StatedHeader(const IReader& reader) {
    uint8 header[HeaderBytes];
    Stated stated;
    if (reader.lookahead(header, 8) < 8 || std::memcmp(header, Signature, sizeof(Signature)) != 0) {
        stated.damage = "not a PNG file";
        return stated;
    }
    if (reader.lookahead(header, sizeof(header)) < static_cast<int64>(sizeof(header))) {
        stated.damage = "the header is truncated";
        return stated;
    }
    if (std::memcmp(header + 12, "IHDR", 4) != 0 || png_get_uint_32(header + 8) != 13) {
        stated.damage = "the file does not start with its header (IHDR)";
        return stated;
    }
    if (png_get_uint_32(header + 29) != static_cast<png_uint_32>(crc32(0, header + 12, 17))) {
        stated.damage = "IHDR: CRC error";
        return stated;
    }
    stated.width = png_get_uint_32(header + 16);
    stated.height = png_get_uint_32(header + 20);
    const uint8 bitDepth = header[24];
    const uint8 colorType = header[25];
    const int64 channels = Channels(colorType);
    if (stated.width == 0 || stated.height == 0 || stated.width > PNG_UINT_31_MAX || stated.height > PNG_UINT_31_MAX) {
        stated.damage = "the header states an invalid image size";
    } else if (channels == 0) {
        stated.damage = "the header states an invalid colour type";
    } else if (bitDepth > 16 || (AllowedDepths(colorType) >> bitDepth & 1u) == 0) {
        stated.damage = "the header states an invalid bit depth for its colour type";
    } else if (header[26] != PNG_COMPRESSION_TYPE_BASE) {
        stated.damage = "the header states an unknown compression method";
    } else if (header[27] != PNG_FILTER_TYPE_BASE) {
        stated.damage = "the header states an unknown filter method";
    } else if (header[28] > PNG_INTERLACE_ADAM7) {
        stated.damage = "the header states an unknown interlace method";
    }
    if (stated.damage) return stated;
    // Interlacing adds a little more; the bound takes the least. Sides up to 2^31 - 1 may pass
    // 64 bits of rows: the product saturates instead of wrapping.
    const int64 rowBytes = (int64{stated.width} * channels * bitDepth + 7) / 8;
    const int64 most = std::numeric_limits<int64>::max();
    stated.rawBytes = rowBytes + 1 > most / int64{stated.height} ? most : int64{stated.height} * (rowBytes + 1);
    return stated;
}

// The bytes of the IDAT chunks, which alone hold the rows: side chunks, private ones and what
// follows IEND hold none. Chunks are walked from the header on as far as the reader's bytes can
// be looked at; past that, the rest of the data is taken as rows.
int64 RowDataBytes(const IReader& reader) {
    const int64 base = reader.getPos();
    const int64 total = reader.size() - base;
    int64 data = 0;
    for (int64 p = HeaderBytes; p < total;) {
        uint8 chunk[8];
        if (total - p < 8) break; // a cut chunk header holds nothing
        if (reader.lookahead(chunk, base + p, 8) < 8) return data + (total - p);
        const int64 length = png_get_uint_32(chunk);
        if (std::memcmp(chunk + 4, "IEND", 4) == 0) break;
        if (std::memcmp(chunk + 4, "IDAT", 4) == 0) data += std::min(length, total - p - 8);
        p += 12 + length;
    }
    return data;
}

// Whether the IDAT chunks can hold the rows the header states: no real picture comes nearer the
// deflate bound than a flat colour (about 1000:1).
bool HoldsStatedRows(const IReader& reader, const Stated& stated) {
    return RowDataBytes(reader) * MaxDeflateRatio >= stated.rawBytes;
}

// Everything that may longjmp happens here; `image`, `s` and `context` live in the caller.
DecodeResult Decode(ReadStructs& s, PngContext& context, ImageDecodeLimit& limit, Image& image, png_uint_32& width,
                    png_uint_32& height) {
    // The size is checked from the header before libpng reads anything: a refused picture costs
    // nothing of what follows its IHDR. A file too short for the rows it states is damaged, not
    // a picture the limit refuses: it is tested first.
    const Stated stated = StatedHeader(*context.reader);
    width = stated.width;
    height = stated.height;
    if (stated.damage) {
        std::strncpy(context.message, stated.damage, sizeof(context.message) - 1);
        return DecodeResult::Damaged;
    }
    if (width > Image::MaxSide || height > Image::MaxSide) return DecodeResult::TooLarge;
    if (!HoldsStatedRows(*context.reader, stated)) return DecodeResult::Truncated;
    if (!limit.admits(width, height)) return DecodeResult::OverLimit;

    if (setjmp(png_jmpbuf(s.png))) return DecodeResult::Failed;
    png_set_read_fn(s.png, &context, ReadData);
    png_set_chunk_malloc_max(s.png, MaxChunkBytes);
    png_set_user_limits(s.png, Image::MaxSide, Image::MaxSide);
    // Should a text, sPLT or unknown chunk get past the list below, none is kept.
    png_set_chunk_cache_max(s.png, 1);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_AS_DEFAULT, UsedAncillaryChunks,
                                static_cast<int>(sizeof(UsedAncillaryChunks) / 5));
    png_read_info(s.png, s.info);

    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (width > Image::MaxSide || height > Image::MaxSide) return DecodeResult::TooLarge;
    if (!limit.admits(width, height)) return DecodeResult::OverLimit;

    // Raw (filtered, uncompressed) size of the stored rows; interlacing adds a little more.
    const int64 rawBytes = static_cast<int64>(height) * (static_cast<int64>(png_get_rowbytes(s.png, s.info)) + 1);
    const int64 remaining = context.reader->size() - context.reader->getPos();
    if (remaining * MaxDeflateRatio < rawBytes) return DecodeResult::Truncated;

    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(s.png);
    if (bitDepth == 16) png_set_scale_16(s.png);
    if (bitDepth < 8) png_set_packing(s.png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s.png);
    png_set_add_alpha(s.png, 0xFF, PNG_FILLER_AFTER);
    double fileGamma = 0.0;
    if (png_get_gAMA(s.png, s.info, &fileGamma)) png_set_gamma(s.png, 2.2, fileGamma);
    png_set_interlace_handling(s.png);
    // What libpng allocates beside the pixels as it starts (its row and the row before, at the
    // widest a pixel is between transforms: 16-bit RGBA), and the rows' list; an interlaced
    // picture's passes are combined in the pixels themselves. Its tables and state are bounded
    // whatever the picture.
    const uint64 row = uint64{width} * 8 + 64;
    if (!limit.admitsWork(2 * row + uint64{height} * sizeof(png_bytep))) return DecodeResult::OverLimit;
    png_read_update_info(s.png, s.info);

    width = png_get_image_width(s.png, s.info);
    height = png_get_image_height(s.png, s.info);
    const png_size_t rowBytes = png_get_rowbytes(s.png, s.info);
    if (png_get_channels(s.png, s.info) != 4 || png_get_bit_depth(s.png, s.info) != 8 || rowBytes != width * 4) {
        png_error(s.png, "unexpected pixel layout after conversion");
    }
    image.resize(width, height);
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) s.rows[y] = image.dataAsUint8() + static_cast<std::size_t>(y) * rowBytes;
    png_read_image(s.png, s.rows.data());
    png_read_end(s.png, nullptr);
    return DecodeResult::Ok;
}

bool Encode(WriteStructs& s, PngContext& context, const Image& image, PNGFilter filter) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_write_fn(s.png, &context, WriteData, FlushData);
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(s.png, PNG_FILTER_TYPE_BASE, static_cast<int>(filter));
    png_write_info(s.png, s.info);
    for (int32 y = 0; y < image.height(); ++y) {
        png_write_row(s.png, reinterpret_cast<png_const_bytep>(image[static_cast<std::size_t>(y)]));
    }
    png_write_end(s.png, s.info);
    return true;
}

} // namespace

const Array<String>& ImageFormat_PNG::possibleExtensions() const {
    static const Array<String> extensions{U"png"};
    return extensions;
}

bool ImageFormat_PNG::isHeader(const ImageHeader& bytes) const {
    return std::memcmp(bytes.data(), Signature, sizeof(Signature)) == 0;
}

Point ImageFormat_PNG::getSize(const IReader& reader) const {
    // A header libpng refuses, or one cut short, tells no size.
    const Stated stated = StatedHeader(reader);
    if (stated.damage) return Point(0, 0);
    return Point(static_cast<int32>(stated.width), static_cast<int32>(stated.height));
}

Image ImageFormat_PNG::decode(IReader& reader, ImageDecodeLimit& limit) const {
    constexpr const char32_t* function = U"ImageFormat_PNG::decode()";
    PngContext context;
    context.reader = &reader;
    ReadStructs s;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    if (!s.png) {
        LogCodecFailure(function, U"png_create_read_struct() failed");
        return Image();
    }
    s.info = png_create_info_struct(s.png);
    if (!s.info) {
        LogCodecFailure(function, U"png_create_info_struct() failed");
        return Image();
    }
    Image image;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    switch (Decode(s, context, limit, image, width, height)) {
    case DecodeResult::Ok:
        return image;
    case DecodeResult::OverLimit:
        return Image();
    case DecodeResult::TooLarge:
        LogCodecFailure(function, FormatPlaceholders(U"Image size ({}x{}) not supported", width, height));
        return Image();
    case DecodeResult::Truncated:
        LogCodecFailure(function, U"the data is truncated");
        return Image();
    case DecodeResult::Damaged:
        LogCodecFailure(function, Unicode::Widen(context.message));
        return Image();
    case DecodeResult::Failed:
        break;
    }
    if (OutOfMemory(context.message)) {
        limit.failAllocation(); // the machine had no room: the caller names it as a refusal
        return Image();
    }
    LogCodecFailure(function, Unicode::Widen(context.message));
    return Image();
}

bool ImageFormat_PNG::encode(const Image& image, IWriter& writer) const {
    return encode(image, writer, PNGFilter::All);
}

bool ImageFormat_PNG::encode(const Image& image, IWriter& writer, PNGFilter filter) const {
    constexpr const char32_t* function = U"ImageFormat_PNG::encode()";
    if (!writer.isOpen()) return false;
    if (image.isEmpty()) {
        LogCodecFailure(function, U"Image is empty");
        return false;
    }
    PngContext context;
    context.writer = &writer;
    WriteStructs s;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, OnError, OnWarning);
    if (!s.png) {
        LogCodecFailure(function, U"png_create_write_struct() failed");
        return false;
    }
    s.info = png_create_info_struct(s.png);
    if (!s.info) {
        LogCodecFailure(function, U"png_create_info_struct() failed");
        return false;
    }
    if (Encode(s, context, image, filter)) return true;
    LogCodecFailure(function, Unicode::Widen(context.message));
    return false;
}

} // namespace hvn
