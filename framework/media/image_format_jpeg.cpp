#include "framework/media/image_format_jpeg.hpp"

#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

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

// SOI and the first marker: JFIF and Exif files start with their APPn, others with a table
// (DQT, DHT), an Adobe APP14, a comment or the frame itself.
bool StartsJpeg(const uint8* bytes) noexcept {
    return bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF && bytes[3] >= 0xC0 && bytes[3] <= 0xFE &&
           !(bytes[3] >= 0xD0 && bytes[3] <= 0xDA);
}

bool IsStartOfFrame(uint8 code) noexcept {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

String LibraryError(void* handle) {
    return Unicode::Widen(tjGetErrorStr2(handle));
}

// A progressive or multi-scan picture is decoded scan by scan over all of its blocks, so its
// work is its pixels times its scans. This many pixel-scans are allowed: 16 scans for the largest
// picture, 32 for 8192 x 4096, where ordinary encoders write about 10.
constexpr uint64 MaxScanPixels = uint64{1} << 30;
// However small the picture (libjpeg-turbo's own cap for hostile files).
constexpr uint64 MaxScans = 500;

uint64 ScanLimit(uint64 width, uint64 height) noexcept {
    return std::min(MaxScans, MaxScanPixels / (width * height));
}

// libjpeg reports errors through these callbacks, which longjmp back to the setjmp in DecodeJpeg.
// The functions in between keep no objects with destructors on their frames.
struct JpegContext {
    jpeg_error_mgr errors{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    uint64 maxScans = MaxScans;
    char message[JMSG_LENGTH_MAX] = {};
    char warning[JMSG_LENGTH_MAX] = {}; // the first one
    bool damaged = false;               // a warning lost data
};

// The reader's bytes from its position, looked at through a window as the marker walk needs them.
class MarkerBytes {
public:
    explicit MarkerBytes(const IReader& reader)
        : m_reader(reader), m_base(reader.getPos()), m_total(std::max<int64>(reader.size() - reader.getPos(), 0)) {}

    int64 total() const noexcept { return m_total; }

    // The byte at p, or -1 past the end of what can be read.
    int at(int64 p) {
        if (!hold(p)) return -1;
        return m_window[static_cast<std::size_t>(p - m_start)];
    }

    // Where the first 0xFF at or after p is; total() when there is none.
    int64 findFF(int64 p) {
        while (hold(p)) {
            const uint8* from = m_window.data() + (p - m_start);
            const auto left = static_cast<std::size_t>(m_start + m_held - p);
            if (const void* found = std::memchr(from, 0xFF, left)) return p + (static_cast<const uint8*>(found) - from);
            p += static_cast<int64>(left);
        }
        return m_total;
    }

    // Whether `count` bytes from p can be read into `out`.
    bool read(int64 p, uint8* out, int64 count) {
        return p >= 0 && count <= m_total - p && m_reader.lookahead(out, m_base + p, count) == count;
    }

private:
    bool hold(int64 p) {
        if (p >= m_start && p < m_start + m_held) return true;
        if (p < 0 || p >= m_total) return false;
        m_start = p;
        m_held = std::max<int64>(m_reader.lookahead(m_window.data(), m_base + p,
                                                    std::min<int64>(m_total - p, sizeof(m_window))), 0);
        return m_held > 0;
    }

    const IReader& m_reader;
    int64 m_base;
    int64 m_total;
    int64 m_start = 0;
    int64 m_held = 0;
    std::array<uint8, 16384> m_window{};
};

// What the markers state, walked as libjpeg walks them (bytes between segments skipped, fill bytes
// before a marker): the frame header (SOF) and the entropy-coded bytes of the scans before EOI.
// A walk that reaches no frame and scan is damage: libjpeg fails there too.
struct StatedBlocks {
    const char* damage = nullptr;
    bool frame = false;
    bool sized = false;      // the frame's sides are ones a picture may have
    bool arithmetic = false; // its coder may hold far more than a block a bit
    uint32 width = 0;
    uint32 height = 0;
    int32 components = 0;
    int32 precision = 0;
    uint64 blocks = 0;
    int64 scanBytes = 0; // the entropy-coded bytes of every scan before EOI
};

bool IsRestart(int code) noexcept {
    return code >= 0xD0 && code <= 0xD7;
}

void ReadFrame(const uint8* frame, int64 length, uint8 code, StatedBlocks& stated) {
    stated.frame = true;
    stated.precision = frame[0];
    stated.height = ReadBE16(frame + 1);
    stated.width = ReadBE16(frame + 3);
    stated.components = frame[5];
    stated.arithmetic = code >= 0xC9;
    if (stated.components < 1 || 6 + 3 * int64{stated.components} != length) {
        stated.damage = "the frame header is damaged";
        return;
    }
    // A size no picture may have is the decode's to name.
    stated.sized = stated.width >= 1 && stated.height >= 1 && stated.width <= Image::MaxSide &&
                   stated.height <= Image::MaxSide;
    if (!stated.sized) return;
    uint64 maxH = 1;
    uint64 maxV = 1;
    for (int32 c = 0; c < stated.components; ++c) {
        maxH = std::max<uint64>(maxH, frame[6 + 3 * c + 1] >> 4);
        maxV = std::max<uint64>(maxV, frame[6 + 3 * c + 1] & 0x0F);
    }
    for (int32 c = 0; c < stated.components; ++c) {
        const uint64 h = std::max<uint64>(frame[6 + 3 * c + 1] >> 4, 1);
        const uint64 v = std::max<uint64>(frame[6 + 3 * c + 1] & 0x0F, 1);
        const uint64 across = (stated.width * h + maxH - 1) / maxH;
        const uint64 down = (stated.height * v + maxV - 1) / maxV;
        stated.blocks += ((across + 7) / 8) * ((down + 7) / 8);
    }
}

// Walks the markers from SOI; `toFrame` stops at the frame header.
StatedBlocks ReadStatedBlocks(const IReader& reader, bool toFrame) {
    StatedBlocks stated;
    MarkerBytes bytes(reader);
    if (bytes.at(0) != 0xFF || bytes.at(1) != 0xD8) {
        stated.damage = "not a JPEG file";
        return stated;
    }
    bool scan = false;
    for (int64 p = 2;;) {
        p = bytes.findFF(p); // libjpeg skips what lies between segments
        while (bytes.at(p) == 0xFF) ++p;
        const int code = bytes.at(p++);
        if (code < 0 || code == 0xD9) break;
        if (code == 0x00 || code == 0x01 || IsRestart(code)) continue; // no segment follows
        if (code == 0xD8) {
            stated.damage = "the file holds two SOI markers";
            return stated;
        }
        uint8 head[2];
        if (!bytes.read(p, head, 2)) break;
        const int64 length = ReadBE16(head);
        if (length < 2) {
            stated.damage = "a marker states a bogus length";
            return stated;
        }
        if (IsStartOfFrame(static_cast<uint8>(code))) {
            if (stated.frame) {
                stated.damage = "the file holds two frame headers";
                return stated;
            }
            uint8 frame[6 + 3 * 255];
            if (length - 2 > static_cast<int64>(sizeof(frame)) || length - 2 < 6 ||
                !bytes.read(p + 2, frame, length - 2)) {
                stated.damage = "the frame header is damaged";
                return stated;
            }
            ReadFrame(frame, length - 2, static_cast<uint8>(code), stated);
            if (stated.damage || toFrame) return stated;
        }
        p += length;
        if (code != 0xDA) continue;
        if (!stated.frame) {
            stated.damage = "a scan comes before the frame header";
            return stated;
        }
        // The entropy-coded data runs to the next marker that is not a restart (0xFF 0x00 is a
        // stuffed byte).
        scan = true;
        const int64 start = std::min(p, bytes.total());
        for (p = start;; ++p) {
            p = bytes.findFF(p);
            const int next = bytes.at(p + 1);
            if (next < 0 || (next != 0x00 && next != 0xFF && !IsRestart(next))) break;
        }
        stated.scanBytes += std::min(p, bytes.total()) - start;
    }
    if (!stated.frame || !scan) stated.damage = "the file holds no frame and scan";
    return stated;
}

// Whether the entropy-coded bytes of the scans can hold the blocks the frame states: a
// Huffman-coded block's DC difference takes a bit at least, in the first scan of a sequential
// picture and the DC scans of a progressive one, however flat the picture (a flat colour takes
// about 6 bits a block with the usual tables, 2 with optimised ones).
bool HoldsStatedBlocks(const StatedBlocks& stated) {
    if (!stated.sized || stated.arithmetic) return true;
    return static_cast<uint64>(stated.scanBytes) * 8 >= stated.blocks;
}

// The colour spaces libjpeg-turbo converts to RGBA: one component is grey, three YCbCr or RGB;
// four (CMYK, YCCK) it cannot convert.
bool ShownComponents(int32 components) noexcept {
    return components == 1 || components == 3;
}

JpegContext& ContextOf(j_common_ptr cinfo) {
    return *static_cast<JpegContext*>(cinfo->client_data);
}

void OnJpegError(j_common_ptr cinfo) {
    JpegContext& context = ContextOf(cinfo);
    cinfo->err->format_message(cinfo, context.message);
    std::longjmp(context.jump, 1);
}

// The warnings that mean the picture's data is missing or wrong: libjpeg would go on and fill the
// rest grey, so the file is damaged. Extraneous bytes between segments, an unknown colour
// transform or JFIF revision leave the picture whole.
bool LosesData(int code) noexcept {
    return code == JWRN_HIT_MARKER || code == JWRN_JPEG_EOF || code == JWRN_MUST_RESYNC ||
           code == JWRN_HUFF_BAD_CODE || code == JWRN_ARITH_BAD_CODE || code == JWRN_BOGUS_PROGRESSION;
}

// Warnings (level -1: corrupt data the library goes past) are kept for the log, and one that
// loses data ends the decode as an error; traces dropped.
void OnJpegMessage(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    JpegContext& context = ContextOf(cinfo);
    if (LosesData(cinfo->err->msg_code)) {
        cinfo->err->format_message(cinfo, context.message);
        context.damaged = true;
        std::longjmp(context.jump, 1);
    }
    if (cinfo->err->num_warnings++ == 0) cinfo->err->format_message(cinfo, context.warning);
}

// Called between units of input while the scans are read: refuses the first scan past the bound.
void OnJpegProgress(j_common_ptr cinfo) {
    JpegContext& context = ContextOf(cinfo);
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    const auto scan = static_cast<uint64>(std::max(decompress->input_scan_number, 0));
    if (scan <= context.maxScans) return;
    std::snprintf(context.message, sizeof(context.message), "more than %llu scans, the most for %ux%u pixels",
                  static_cast<unsigned long long>(context.maxScans), decompress->image_width,
                  decompress->image_height);
    std::longjmp(context.jump, 1);
}

// What libjpeg allocates for a decode beside the pixels, known once the header is read: for a
// picture of several scans (progressive, or components in scans of their own), every block's
// coefficients until the last scan, each component's blocks rounded up to whole MCUs; for every
// picture, a few rows of samples a component (the main buffer with its context rows, the
// upsampler's rows). Its tables and state are a few KiB whatever the picture.
uint64 JpegWork(jpeg_decompress_struct& info) {
    const bool wholeImage = jpeg_has_multiple_scans(&info) != 0;
    const auto maxH = static_cast<uint64>(std::max(info.max_h_samp_factor, 1));
    const auto maxV = static_cast<uint64>(std::max(info.max_v_samp_factor, 1));
    uint64 bytes = 0;
    for (int ci = 0; ci < info.num_components; ++ci) {
        const jpeg_component_info& component = info.comp_info[ci];
        const auto h = static_cast<uint64>(std::max(component.h_samp_factor, 1));
        const auto v = static_cast<uint64>(std::max(component.v_samp_factor, 1));
        const uint64 across = (uint64{component.width_in_blocks} + h - 1) / h * h;
        const uint64 down = (uint64{component.height_in_blocks} + v - 1) / v * v;
        if (wholeImage) bytes += across * down * sizeof(JBLOCK);
        bytes += across * DCTSIZE * v * DCTSIZE * 3;                                // main buffer
        bytes += (uint64{info.image_width} + maxH - 1) / maxH * maxH * maxV;         // upsampler
    }
    return bytes;
}

struct Decompressor {
    jpeg_decompress_struct info{};
    ~Decompressor() { jpeg_destroy_decompress(&info); }
};

enum class JpegResult { Ok, Failed, TooLarge, OverLimit, Unsupported, UnsupportedColour };

// Everything that may longjmp happens here; `d`, `context` and `image` live in the caller. `rows`
// counts the rows decoded, which a failure keeps.
JpegResult DecodeJpeg(Decompressor& d, JpegContext& context, const std::vector<uint8>& data, ImageDecodeLimit& limit,
                    Image& image, uint32& rows) {
    if (setjmp(context.jump)) return JpegResult::Failed;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&d.info, TRUE);
    const uint32 width = d.info.image_width;
    const uint32 height = d.info.image_height;
    if (width < 1 || height < 1 || width > Image::MaxSide || height > Image::MaxSide) return JpegResult::TooLarge;
    // Only 8-bit samples of one or three components are read as RGBA; libjpeg would allocate for
    // the others first, and fail.
    if (d.info.data_precision != 8) return JpegResult::Unsupported;
    if (d.info.jpeg_color_space != JCS_GRAYSCALE && d.info.jpeg_color_space != JCS_YCbCr &&
        d.info.jpeg_color_space != JCS_RGB) {
        return JpegResult::UnsupportedColour;
    }
    if (!limit.admits(width, height)) return JpegResult::OverLimit;
    if (!limit.admitsWork(JpegWork(d.info))) return JpegResult::OverLimit;
    context.maxScans = ScanLimit(width, height);
    d.info.progress = &context.progress;
    // libjpeg-turbo writes a fourth byte of 255: every decoded pixel is opaque.
    d.info.out_color_space = JCS_EXT_RGBA;
    // Reads every scan of a multi-scan picture, under the progress monitor, before any row.
    jpeg_start_decompress(&d.info);
    if (d.info.output_width != width || d.info.output_height != height || d.info.output_components != 4) {
        std::snprintf(context.message, sizeof(context.message), "unexpected output layout");
        return JpegResult::Failed;
    }
    image.resize(width, height);
    while (d.info.output_scanline < height) {
        JSAMPROW row = image.dataAsUint8() + static_cast<std::size_t>(d.info.output_scanline) * width * 4;
        jpeg_read_scanlines(&d.info, &row, 1);
        rows = d.info.output_scanline;
    }
    jpeg_finish_decompress(&d.info);
    return JpegResult::Ok;
}

} // namespace

const Array<String>& ImageFormat_JPEG::possibleExtensions() const {
    static const Array<String> extensions{U"jpg", U"jpeg"};
    return extensions;
}

bool ImageFormat_JPEG::isHeader(const ImageHeader& bytes) const {
    return StartsJpeg(bytes.data());
}

Point ImageFormat_JPEG::getSize(const IReader& reader) const {
    const StatedBlocks stated = ReadStatedBlocks(reader, true);
    // A picture the decoder cannot show tells no size.
    if (stated.damage || !stated.frame || stated.precision != 8 || !ShownComponents(stated.components)) {
        return Point(0, 0);
    }
    return Point(static_cast<int32>(stated.width), static_cast<int32>(stated.height));
}

Image ImageFormat_JPEG::decode(IReader& reader, ImageDecodeLimit& limit) const {
    constexpr const char32_t* function = U"ImageFormat_JPEG::decode()";
    // A file whose markers libjpeg cannot walk to a scan, or too short for its blocks, is damaged:
    // told before its copy or pixels are asked for.
    const StatedBlocks stated = ReadStatedBlocks(reader, false);
    if (stated.damage) {
        LogCodecFailure(function, Unicode::Widen(stated.damage));
        return Image();
    }
    if (!HoldsStatedBlocks(stated)) {
        LogCodecFailure(function, U"the scan data is truncated");
        return Image();
    }
    std::vector<uint8> data;
    if (!detail::ReadRest(reader, data, limit) || data.empty()) {
        if (!limit.refused) LogCodecFailure(function, U"the data could not be read");
        return Image();
    }
    JpegContext context;
    Decompressor d;
    d.info.err = jpeg_std_error(&context.errors);
    context.errors.error_exit = OnJpegError;
    context.errors.emit_message = OnJpegMessage;
    context.progress.progress_monitor = OnJpegProgress;
    d.info.client_data = &context;
    Image image;
    uint32 rows = 0;
    const JpegResult result = DecodeJpeg(d, context, data, limit, image, rows);
    switch (result) {
    case JpegResult::Ok:
        // Stray bytes the library went past leave a usable picture.
        if (context.warning[0] != '\0') {
            Logger.write(LogKind::Warning, String(function) + U": " + Unicode::Widen(context.warning));
        }
        return image;
    case JpegResult::OverLimit:
        return Image();
    case JpegResult::TooLarge:
        LogCodecFailure(function, FormatPlaceholders(U"Image size ({}x{}) not supported", d.info.image_width,
                                                     d.info.image_height));
        return Image();
    case JpegResult::Unsupported:
        LogCodecFailure(function, FormatPlaceholders(U"{}-bit samples are not supported", d.info.data_precision));
        return Image();
    case JpegResult::UnsupportedColour:
        LogCodecFailure(function, FormatPlaceholders(U"{} colour components (CMYK?) are not supported",
                                                     d.info.num_components));
        return Image();
    case JpegResult::Failed:
        break;
    }
    if (context.errors.msg_code == JERR_OUT_OF_MEMORY) {
        limit.failAllocation(); // the machine had no room: the caller names it as a refusal
        return Image();
    }
    LogCodecFailure(function, Unicode::Widen(context.message));
    // An error after some rows keeps them; before any, nothing was decoded. Data lost is a damaged
    // file, not a picture grey where it was lost.
    return rows > 0 && !context.damaged ? image : Image();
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
