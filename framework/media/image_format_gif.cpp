#include "framework/media/image_format_gif.hpp"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/core/text/unicode.hpp"
#include "framework/media/image_codec_log.hpp"

namespace hvn {

namespace {

constexpr int TransparentIndex = 255;
constexpr int FrameDelay = 100; // hundredths of a second
// An LZW code of at most 12 bits stands for at most 4096 pixels, so a frame cannot come from
// fewer than pixels / MaxLzwRatio bytes: shorter data is refused before the pixels are allocated.
constexpr int64 MaxLzwRatio = 2731;

struct DecoderClose {
    void operator()(GifFileType* gif) const noexcept {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using Decoder = std::unique_ptr<GifFileType, DecoderClose>;

int ReadGifData(GifFileType* gif, GifByteType* data, int length) {
    return static_cast<int>(static_cast<IReader*>(gif->UserData)->read(data, length));
}

struct OutputContext {
    IWriter* writer = nullptr;
    bool failed = false;
};

// giflib ignores the result of its last write (the trailer), so failures are also kept here.
int WriteGifData(GifFileType* gif, const GifByteType* data, int length) {
    auto* context = static_cast<OutputContext*>(gif->UserData);
    const int64 written = context->writer->write(data, length);
    if (written != length) context->failed = true;
    return static_cast<int>(written);
}

String GifError(int code) {
    const char* text = GifErrorString(code);
    return text ? Unicode::Widen(text) : FormatPlaceholders(U"giflib error {}", code);
}

// Reads up to the first image descriptor, noting the transparent index of the graphics-control
// blocks before it (the last one decides). False on a read error or when no image follows.
bool ReadToFirstFrame(GifFileType* gif, int& transparent, String& reason) {
    transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            reason = GifError(gif->Error);
            return false;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                reason = GifError(gif->Error);
                return false;
            }
            return true;
        }
        if (type == TERMINATE_RECORD_TYPE) {
            reason = U"the file holds no image";
            return false;
        }
        if (type != EXTENSION_RECORD_TYPE) continue;
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) {
            reason = GifError(gif->Error);
            return false;
        }
        // block[0] is the sub-block's length.
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) transparent = (block[1] & 1) ? block[4] : -1;
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) {
                reason = GifError(gif->Error);
                return false;
            }
        }
    }
}

// The bytes of the image data sub-blocks from the reader's position (the frame's first sub-block,
// where giflib stands after its descriptor and code size) to their terminator: only they hold
// the frame's codes. Past what the reader can look at, the rest of its data is taken as codes.
int64 FrameDataBytes(const IReader& reader) {
    const int64 base = reader.getPos();
    const int64 total = std::max<int64>(reader.size() - base, 0);
    int64 data = 0;
    for (int64 p = 0; p < total;) {
        uint8 length = 0;
        if (reader.lookahead(&length, base + p, 1) < 1) return data + (total - p);
        if (length == 0) break;
        data += std::min<int64>(length, total - p - 1);
        p += 1 + length;
    }
    return data;
}

} // namespace

const Array<String>& ImageFormat_GIF::possibleExtensions() const {
    static const Array<String> extensions{U"gif"};
    return extensions;
}

bool ImageFormat_GIF::isHeader(const ImageHeader& bytes) const {
    return std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0;
}

Point ImageFormat_GIF::getSize(const IReader& reader) const {
    uint8 header[10];
    if (reader.lookahead(header, sizeof(header)) < static_cast<int64>(sizeof(header))) return Point(0, 0);
    return Point(header[6] | (header[7] << 8), header[8] | (header[9] << 8));
}

Image ImageFormat_GIF::decode(IReader& reader, ImageDecodeLimit& limit) const {
    constexpr const char32_t* function = U"ImageFormat_GIF::decode()";
    int error = 0;
    const Decoder gif(DGifOpen(&reader, ReadGifData, &error));
    if (!gif) {
        if (error == D_GIF_ERR_NOT_ENOUGH_MEM) {
            limit.failAllocation(); // the machine had no room: the caller names it as a refusal
        } else {
            LogCodecFailure(function, GifError(error));
        }
        return Image();
    }
    int transparent = -1;
    String reason;
    if (!ReadToFirstFrame(gif.get(), transparent, reason)) {
        if (gif->Error == D_GIF_ERR_NOT_ENOUGH_MEM) {
            limit.failAllocation();
        } else {
            LogCodecFailure(function, reason);
        }
        return Image();
    }

    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map) {
        LogCodecFailure(function, U"the frame has no colour map");
        return Image();
    }
    std::array<Color, 256> palette{};
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
        palette[static_cast<std::size_t>(i)] = Color(map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue, 255);
    }
    if (transparent >= 0) palette[static_cast<std::size_t>(transparent)] = Color(0, 0, 0, 0);

    const int64 left = frame.Left;
    const int64 top = frame.Top;
    const int64 frameWidth = frame.Width;
    const int64 frameHeight = frame.Height;
    if (frameWidth < 1 || frameHeight < 1) {
        LogCodecFailure(function, FormatPlaceholders(U"Image size ({}x{}) not supported", frameWidth, frameHeight));
        return Image();
    }
    // A frame inside the logical screen is placed on a transparent screen-sized canvas; one
    // that does not fit the screen is taken as it stands.
    const bool onScreen = left + frameWidth <= gif->SWidth && top + frameHeight <= gif->SHeight;
    const int64 width = onScreen ? gif->SWidth : frameWidth;
    const int64 height = onScreen ? gif->SHeight : frameHeight;
    const int64 x0 = onScreen ? left : 0;
    const int64 y0 = onScreen ? top : 0;
    if (width > static_cast<int64>(Image::MaxSide) || height > static_cast<int64>(Image::MaxSide)) {
        LogCodecFailure(function, FormatPlaceholders(U"Image size ({}x{}) not supported", width, height));
        return Image();
    }
    // A frame whose sub-blocks are too short for its codes is damaged, told before the limit is
    // asked.
    if (FrameDataBytes(reader) * MaxLzwRatio < frameWidth * frameHeight) {
        LogCodecFailure(function, U"the pixel data is truncated");
        return Image();
    }
    // giflib's own state is a few tables of 4096 codes whatever the picture; the decode's work is
    // a row of indices.
    if (!limit.admits(static_cast<uint64>(width), static_cast<uint64>(height)) ||
        !limit.admitsWork(static_cast<uint64>(frameWidth))) {
        return Image();
    }

    Image image(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
    std::vector<GifPixelType> line(static_cast<std::size_t>(frameWidth));
    // Interlaced frames store rows in four passes.
    constexpr int64 passStart[4] = {0, 4, 2, 1};
    constexpr int64 passStep[4] = {8, 8, 4, 2};
    const int passes = frame.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int64 start = frame.Interlace ? passStart[pass] : 0;
        const int64 step = frame.Interlace ? passStep[pass] : 1;
        for (int64 y = start; y < frameHeight; y += step) {
            if (DGifGetLine(gif.get(), line.data(), static_cast<int>(frameWidth)) == GIF_ERROR) {
                LogCodecFailure(function, GifError(gif->Error));
                return Image();
            }
            Color* row = image[static_cast<std::size_t>(y0 + y)] + x0;
            for (int64 x = 0; x < frameWidth; ++x) row[x] = palette[line[static_cast<std::size_t>(x)]];
        }
    }
    return image;
}

bool ImageFormat_GIF::encode(const Image& image, IWriter& writer) const {
    constexpr const char32_t* function = U"ImageFormat_GIF::encode()";
    if (!writer.isOpen()) return false;
    if (image.isEmpty()) {
        LogCodecFailure(function, U"Image is empty");
        return false;
    }
    const int width = image.width();
    const int height = image.height();
    const std::size_t count = image.num_pixels();
    std::vector<GifByteType> red(count);
    std::vector<GifByteType> green(count);
    std::vector<GifByteType> blue(count);
    bool transparency = false;
    const Color* pixels = image[0];
    for (std::size_t i = 0; i < count; ++i) {
        red[i] = pixels[i].r;
        green[i] = pixels[i].g;
        blue[i] = pixels[i].b;
        transparency = transparency || pixels[i].a == 0;
    }

    std::vector<GifByteType> indices(count);
    std::array<GifColorType, 256> colors{};
    int colorCount = transparency ? 255 : 256;
    if (GifQuantizeBuffer(static_cast<unsigned>(width), static_cast<unsigned>(height), &colorCount, red.data(),
                          green.data(), blue.data(), indices.data(), colors.data()) == GIF_ERROR) {
        LogCodecFailure(function, U"quantising the colours failed");
        return false;
    }
    if (transparency) {
        colors[TransparentIndex] = GifColorType{0, 0, 0};
        for (std::size_t i = 0; i < count; ++i) {
            if (pixels[i].a == 0) indices[i] = TransparentIndex;
        }
    }
    // The map object is copied by EGifPutImageDesc.
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(256, colors.data()),
                                                                    GifFreeMapObject);
    if (!map) {
        LogCodecFailure(function, U"out of memory");
        return false;
    }

    OutputContext context{&writer, false};
    int error = 0;
    GifFileType* gif = EGifOpen(&context, WriteGifData, &error);
    if (!gif) {
        LogCodecFailure(function, GifError(error));
        return false;
    }
    EGifSetGifVersion(gif, true);
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSAL_UNSPECIFIED;
    control.UserInputFlag = false;
    control.DelayTime = FrameDelay;
    control.TransparentColor = transparency ? TransparentIndex : NO_TRANSPARENT_COLOR;
    GifByteType extension[4] = {};
    EGifGCBToExtension(&control, extension);

    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK &&
              EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, width, height, false, map.get()) == GIF_OK;
    for (int y = 0; ok && y < height; ++y) {
        ok = EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * width, width) == GIF_OK;
    }
    const int failure = gif->Error;
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok && !context.failed;
    if (!ok) LogCodecFailure(function, context.failed ? String(U"writing failed") : GifError(failure ? failure : error));
    return ok;
}

} // namespace hvn
