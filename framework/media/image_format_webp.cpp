#include "framework/media/image_format_webp.hpp"

#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/media/image_codec_log.hpp"
#include "framework/media/image_format_webp_tables.hpp"

namespace hvn {

namespace {

constexpr double WebPDefaultQuality = 90.0;
constexpr float PresetQuality = 75.0f;

String StatusText(VP8StatusCode status) {
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return U"out of memory";
    case VP8_STATUS_INVALID_PARAM: return U"invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return U"the data is not a valid WebP image";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return U"the file uses an unsupported feature (animation?)";
    case VP8_STATUS_NOT_ENOUGH_DATA: return U"the data is truncated";
    default: return FormatPlaceholders(U"libwebp status {}", static_cast<int32>(status));
    }
}

void ApplyMethod(WebPConfig& config, WebPMethod method) {
    switch (method) {
    case WebPMethod::Fast:
        config.method = 0;
        break;
    case WebPMethod::Default:
        config.method = 4;
        config.pass = 1;
        break;
    case WebPMethod::Quality:
        config.method = 6;
        config.pass = 2;
        break;
    case WebPMethod::MostQuality:
        config.method = 6;
        config.pass = 10;
        config.alpha_filtering = 2;
        break;
    }
}

int WriteChunk(const uint8_t* data, size_t size, const WebPPicture* picture) {
    auto* writer = static_cast<IWriter*>(picture->custom_ptr);
    return writer->write(data, static_cast<int64>(size)) == static_cast<int64>(size) ? 1 : 0;
}

String EncodeError(WebPEncodingError error) {
    switch (error) {
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY: return U"out of memory";
    case VP8_ENC_ERROR_BAD_WRITE: return U"writing failed";
    case VP8_ENC_ERROR_BAD_DIMENSION: return U"the image size is not supported";
    default: return FormatPlaceholders(U"libwebp error {}", static_cast<int32>(error));
    }
}

// What libwebp allocates for a decode into the caller's pixels, besides the lossless stream's
// Huffman tables: a lossless picture is decoded into a whole ARGB image of its own (4 bytes a
// pixel, its transforms' images a quarter of that at most, 16 rows of cache); a lossy one keeps a
// few rows of macroblocks (about 200 bytes a column, two threads), and its alpha plane whole,
// decoded by way of a lossless stream of its own (1 byte a pixel, and the ARGB image).
uint64 WebPWork(const WebPBitstreamFeatures& features) {
    const auto width = static_cast<uint64>(features.width);
    const uint64 pixels = width * static_cast<uint64>(features.height);
    const uint64 argb = pixels * 4 + pixels / 2 + width * 17 * 4;
    if (features.format != 1) return argb; // lossless, or not said: the larger
    return width * 256 + (features.has_alpha ? pixels + argb : 0);
}

// Bytes looked ahead for the headers: the RIFF, VP8X and VP8 or VP8L headers, and the chunks
// before them that WebPGetFeatures walks.
constexpr std::size_t HeadBytes = 4096;

// Whether the file's `bytes` can hold the picture its headers state. An animation is never
// decoded. A lossy picture's key frame codes each 16 x 16 macroblock's modes with fixed
// probabilities, at least 3 bits whatever the picture: a bit a macroblock is the bound. A lossless
// stream may code a flat picture in no bits a pixel: its bound is its headers, read later.
bool HoldsStated(const WebPBitstreamFeatures& features, int64 bytes, const char32_t* function) {
    if (features.has_animation) {
        LogCodecFailure(function, StatusText(VP8_STATUS_UNSUPPORTED_FEATURE));
        return false;
    }
    if (features.format != 1) return true;
    const auto macroblocks = ((static_cast<uint64>(std::max(features.width, 0)) + 15) / 16) *
                             ((static_cast<uint64>(std::max(features.height, 0)) + 15) / 16);
    if (static_cast<uint64>(std::max<int64>(bytes, 0)) * 8 >= macroblocks) return true;
    LogCodecFailure(function, U"the data is truncated");
    return false;
}

// The bytes of the chunk that holds the picture ("VP8 " or "VP8L"), walked to from the RIFF
// header as far as the reader can look; the rest of the data where it cannot be walked to (the
// lossy bound's bytes: side chunks hold no macroblock).
int64 PictureChunkBytes(const IReader& reader) {
    const int64 base = reader.getPos();
    const int64 total = std::max<int64>(reader.size() - base, 0);
    uint8 head[12];
    if (reader.lookahead(head, sizeof(head)) < 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WEBP", 4) != 0) {
        return total;
    }
    for (int64 p = 12; p + 8 <= total;) {
        if (reader.lookahead(head, base + p, 8) < 8) break;
        const int64 size = int64{head[4]} | int64{head[5]} << 8 | int64{head[6]} << 16 | int64{head[7]} << 24;
        if (std::memcmp(head, "VP8 ", 4) == 0 || std::memcmp(head, "VP8L", 4) == 0) {
            return std::min(size, total - p - 8);
        }
        p += 8 + size + (size & 1);
    }
    return total;
}

} // namespace

const Array<String>& ImageFormat_WebP::possibleExtensions() const {
    static const Array<String> extensions{U"webp"};
    return extensions;
}

bool ImageFormat_WebP::isHeader(const ImageHeader& bytes) const {
    return std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

Point ImageFormat_WebP::getSize(const IReader& reader) const {
    uint8 head[1024];
    if (reader.lookahead(head, 32) < 32) return Point(0, 0);
    int width = 0;
    int height = 0;
    if (WebPGetInfo(head, 32, &width, &height)) return Point(width, height);
    const int64 got = reader.lookahead(head, sizeof(head));
    if (got > 0 && WebPGetInfo(head, static_cast<size_t>(got), &width, &height)) return Point(width, height);
    return Point(0, 0);
}

Image ImageFormat_WebP::decode(IReader& reader, ImageDecodeLimit& limit) const {
    constexpr const char32_t* function = U"ImageFormat_WebP::decode()";
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        LogCodecFailure(function, U"WebPInitDecoderConfig() failed");
        return Image();
    }
    // The headers first, from the bytes looked ahead: a file whose picture's chunk cannot hold the
    // picture it states is damaged, told before its copy or its pixels are asked for.
    const int64 pictureBytes = PictureChunkBytes(reader);
    {
        uint8 head[HeadBytes];
        const int64 got = reader.lookahead(head, sizeof(head));
        const VP8StatusCode status =
            got > 0 ? WebPGetFeatures(head, static_cast<size_t>(got), &config.input) : VP8_STATUS_NOT_ENOUGH_DATA;
        if (status == VP8_STATUS_OK && !HoldsStated(config.input, pictureBytes, function)) {
            return Image();
        }
    }
    std::vector<uint8> data;
    if (!detail::ReadRest(reader, data, limit)) {
        if (!limit.refused) LogCodecFailure(function, U"the data could not be read");
        return Image();
    }
    VP8StatusCode status = WebPGetFeatures(data.data(), data.size(), &config.input);
    if (status != VP8_STATUS_OK) {
        LogCodecFailure(function, StatusText(status));
        return Image();
    }
    if (!HoldsStated(config.input, pictureBytes, function)) return Image();
    // The size is checked before anything is allocated for the pixels.
    const int width = config.input.width;
    const int height = config.input.height;
    if (width < 1 || height < 1 || width > static_cast<int>(Image::MaxSide) ||
        height > static_cast<int>(Image::MaxSide)) {
        LogCodecFailure(function, FormatPlaceholders(U"Image size ({}x{}) not supported", width, height));
        return Image();
    }
    // libwebp allocates a lossless stream's Huffman tables at once, from a count in the data; a
    // stream that ends before it is damaged, told before the limit is asked.
    const detail::WebPLosslessTables tables = detail::ReadWebPLosslessTables(
        std::span<const uint8>(data), static_cast<uint32>(width), static_cast<uint32>(height));
    if (!tables.readable) {
        LogCodecFailure(function, U"the data is not a valid WebP image: " + tables.reason);
        return Image();
    }
    if (tables.bytes > MaxHuffmanTableBytes) {
        LogCodecFailure(function, FormatPlaceholders(U"the lossless data names {} Huffman groups, whose tables "
                                                     U"would take {} MiB, past the bound of {} MiB",
                                                     tables.groups, (tables.bytes + (1u << 20) - 1) >> 20,
                                                     MaxHuffmanTableBytes >> 20));
        return Image();
    }
    if (!tables.holdsPixels) {
        LogCodecFailure(function, U"the data is not a valid WebP image: " + tables.pixelReason);
        return Image();
    }
    if (!limit.admits(static_cast<uint64>(width), static_cast<uint64>(height))) return Image();
    if (!limit.admitsWork(tables.bytes + WebPWork(config.input))) return Image();
    Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    // Decoded straight into the image's pixels.
    config.options.use_threads = 1;
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.dataAsUint8();
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = image.size_bytes();
    status = WebPDecode(data.data(), data.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status == VP8_STATUS_OUT_OF_MEMORY) {
        limit.failAllocation(); // the machine had no room: the caller names it as a refusal
        return Image();
    }
    if (status != VP8_STATUS_OK) {
        LogCodecFailure(function, StatusText(status));
        return Image();
    }
    return image;
}

bool ImageFormat_WebP::encode(const Image& image, IWriter& writer) const {
    return encode(image, writer, false, WebPDefaultQuality, WebPMethod::Default);
}

bool ImageFormat_WebP::encode(const Image& image, IWriter& writer, bool lossless, double quality,
                              WebPMethod method) const {
    constexpr const char32_t* function = U"ImageFormat_WebP::encode()";
    if (!writer.isOpen()) return false;
    if (image.isEmpty()) {
        LogCodecFailure(function, U"Image is empty");
        return false;
    }
    WebPPicture picture;
    WebPConfig config;
    if (!WebPPictureInit(&picture) ||
        !WebPConfigPreset(&config, WEBP_PRESET_DEFAULT,
                          lossless ? PresetQuality : static_cast<float>(std::isnan(quality) ? 0.0 : std::clamp(quality, 0.0, 100.0)))) {
        LogCodecFailure(function, U"libwebp version mismatch");
        return false;
    }
    if (lossless) {
        picture.use_argb = 1;
        config.lossless = 1;
    }
    config.thread_level = 1;
    ApplyMethod(config, method);
    picture.width = image.width();
    picture.height = image.height();
    if (!WebPValidateConfig(&config)) {
        LogCodecFailure(function, U"the encoder settings are invalid");
        return false;
    }
    if (!WebPPictureImportRGBA(&picture, image.dataAsUint8(), image.width() * 4)) {
        WebPPictureFree(&picture);
        LogCodecFailure(function, U"out of memory");
        return false;
    }
    WebPAuxStats stats;
    picture.writer = WriteChunk;
    picture.custom_ptr = &writer;
    picture.stats = &stats;
    const bool ok = WebPEncode(&config, &picture) != 0;
    const WebPEncodingError error = picture.error_code;
    WebPPictureFree(&picture);
    if (!ok) LogCodecFailure(function, EncodeError(error));
    return ok;
}

} // namespace hvn
