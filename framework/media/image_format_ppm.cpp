#include "framework/media/image_format_ppm.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/io/ireader.hpp"
#include "framework/core/io/iwriter.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/media/image_codec_log.hpp"

namespace hvn {

namespace {

// Enough for any header the writers (and common tools) produce, comments included.
constexpr int64 SizeLookahead = 4096;
constexpr int64 MaxSampleValue = 65535;

bool IsSpace(uint8 c) noexcept {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsDigit(uint8 c) noexcept {
    return c >= '0' && c <= '9';
}

// The header fields in order: magic digit, width, height and (but for bitmaps) maximum value.
struct Header {
    int variant = 0; // 1..6
    int64 width = 0;
    int64 height = 0;
    int64 maxValue = 1;
    std::size_t dataStart = 0;
};

class HeaderParser {
public:
    HeaderParser(const uint8* data, std::size_t size) : m_data(data), m_size(size) {}

    // Fills the header; the reason for a failure names the bad part.
    bool parse(Header& header, bool sizeOnly, String& reason) {
        if (m_size < 2 || m_data[0] != 'P' || m_data[1] < '1' || m_data[1] > '6') {
            reason = U"not a Netpbm file";
            return false;
        }
        header.variant = m_data[1] - '0';
        m_pos = 2;
        if (!number(header.width) || !number(header.height)) {
            reason = U"the header is malformed";
            return false;
        }
        if (sizeOnly) return true;
        const bool bitmap = header.variant == 1 || header.variant == 4;
        if (!bitmap && !number(header.maxValue)) {
            reason = U"the header is malformed";
            return false;
        }
        // Binary data starts right after the one whitespace byte that ends the header.
        if (header.variant <= 3) {
            while (m_pos < m_size && IsSpace(m_data[m_pos])) ++m_pos;
        } else if (m_pos < m_size) {
            ++m_pos;
        }
        header.dataStart = m_pos;
        return true;
    }

private:
    // Whitespace and '#' comments (to the end of their line) may precede every field. The
    // field's digits end at whitespace, which is left for the caller, or at the end of the data.
    bool number(int64& value) {
        if (m_pos < m_size && !IsSpace(m_data[m_pos]) && m_data[m_pos] != '#') return false;
        while (m_pos < m_size && (IsSpace(m_data[m_pos]) || m_data[m_pos] == '#')) {
            if (m_data[m_pos] == '#') {
                while (m_pos < m_size && m_data[m_pos] != '\n') ++m_pos;
            } else {
                ++m_pos;
            }
        }
        const std::size_t start = m_pos;
        value = 0;
        for (; m_pos < m_size && IsDigit(m_data[m_pos]); ++m_pos) {
            value = value * 10 + (m_data[m_pos] - '0');
            if (value > MaxSampleValue * 10) return false; // far beyond any valid field
        }
        return m_pos > start && (m_pos == m_size || IsSpace(m_data[m_pos]));
    }

    const uint8* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

uint8 Convert(int64 sample, int64 maxValue) noexcept {
    const double v = static_cast<double>(sample) / static_cast<double>(maxValue);
    if (v >= 1.0) return 255;
    if (v <= 0.0) return 0;
    return static_cast<uint8>(v * 255.0 + 0.5);
}

// In integers, so the weights' rounding in double (0.299 + 0.587 + 0.114 falls short of 1)
// cannot turn a grey g into g - 1.
uint8 Luminance(const Color& c) noexcept {
    return static_cast<uint8>((299 * c.r + 587 * c.g + 114 * c.b) / 1000);
}

bool IsLight(const Color& c) noexcept {
    return Luminance(c) >= 128;
}

bool IsDarkBit(const Color& c) noexcept {
    return 299 * c.r + 587 * c.g + 114 * c.b < 128000;
}

// Text pixel data, samples in order across rows and lines: runs of whitespace separate values
// (lines need not match rows). Samples beyond the image are dropped. Returns false on a byte
// that belongs to no value (the data is then not Netpbm text).
bool DecodeText(const Header& h, const uint8* data, std::size_t size, Image& image) {
    const int64 perPixel = h.variant == 3 ? 3 : 1;
    const int64 samples = h.width * h.height * perPixel;
    Color* pixels = image[0];
    int64 next = 0;
    int64 value = 0;
    bool inValue = false;
    auto store = [&](uint8 sample) {
        if (next >= samples) return;
        Color& pixel = pixels[next / perPixel];
        if (h.variant != 3) {
            pixel = Color(sample, sample, sample, 255);
        } else if (next % 3 == 0) {
            pixel.r = sample;
        } else if (next % 3 == 1) {
            pixel.g = sample;
        } else {
            pixel.b = sample;
            pixel.a = 255;
        }
        ++next;
    };
    for (std::size_t i = 0; i < size; ++i) {
        const uint8 c = data[i];
        if (h.variant == 1) {
            // Bitmaps: every other byte is one pixel, '0' white; whitespace separates nothing.
            if (!IsSpace(c)) store(c == '0' ? 255 : 0);
            continue;
        }
        if (IsDigit(c)) {
            value = std::min<int64>(value * 10 + (c - '0'), h.maxValue);
            inValue = true;
        } else if (IsSpace(c)) {
            if (inValue) store(Convert(value, h.maxValue));
            value = 0;
            inValue = false;
        } else {
            return false;
        }
    }
    if (inValue) store(Convert(value, h.maxValue)); // no whitespace after the last value
    return true;
}

void DecodeBitmapRows(const Header& h, const uint8* data, std::size_t size, Image& image) {
    const auto rowBytes = static_cast<std::size_t>((h.width + 7) / 8);
    for (int64 y = 0; y < h.height; ++y) {
        const std::size_t offset = static_cast<std::size_t>(y) * rowBytes;
        Color* row = image[static_cast<std::size_t>(y)];
        // A row the data ends in keeps its whole bytes; the rest stays transparent.
        for (int64 x = 0; x < h.width && offset + static_cast<std::size_t>(x / 8) < size; ++x) {
            const bool black = (data[offset + static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
            row[x] = black ? Color(0, 0, 0, 255) : Color(255, 255, 255, 255);
        }
    }
}

void DecodeBinary(const Header& h, const uint8* data, Image& image) {
    const std::size_t count = image.num_pixels();
    Color* pixels = image[0];
    for (std::size_t i = 0; i < count; ++i) {
        if (h.variant == 5) {
            const uint8 g = Convert(data[i], h.maxValue);
            pixels[i] = Color(g, g, g, 255);
        } else {
            const uint8* p = data + i * 3;
            pixels[i] = Color(Convert(p[0], h.maxValue), Convert(p[1], h.maxValue), Convert(p[2], h.maxValue), 255);
        }
    }
}

void AppendNumber(std::string& out, uint32 value) {
    out += std::to_string(value);
}

// One written row of the variant.
void EncodeRow(PPMType type, const Color* src, uint32 width, std::string& out) {
    out.clear();
    for (uint32 x = 0; x < width; ++x) {
        const Color& c = src[x];
        const char separator = x + 1 == width ? '\n' : ' ';
        switch (type) {
        case PPMType::P1:
            out += IsLight(c) ? '0' : '1';
            out += separator;
            break;
        case PPMType::P2:
            AppendNumber(out, Luminance(c));
            out += separator;
            break;
        case PPMType::P3:
            AppendNumber(out, c.r);
            out += ' ';
            AppendNumber(out, c.g);
            out += ' ';
            AppendNumber(out, c.b);
            out += separator;
            break;
        case PPMType::P4:
            if (x % 8 == 0) out += '\0';
            if (IsDarkBit(c)) out.back() = static_cast<char>(out.back() | (0x80 >> (x % 8)));
            break;
        case PPMType::P5:
            out += static_cast<char>(Luminance(c));
            break;
        case PPMType::P6:
            out += static_cast<char>(c.r);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.b);
            break;
        }
    }
}

bool Write(IWriter& writer, const std::string& bytes) {
    const auto size = static_cast<int64>(bytes.size());
    return writer.write(bytes.data(), size) == size;
}

// Why a parsed header states no picture the decoder makes, from `available` bytes after it;
// empty when it does.
String HeaderDamage(const Header& h, std::size_t available) {
    if (h.width < 1 || h.height < 1 || h.width > static_cast<int64>(Image::MaxSide) ||
        h.height > static_cast<int64>(Image::MaxSide)) {
        return FormatPlaceholders(U"Image size ({}x{}) not supported", h.width, h.height);
    }
    // 0 would divide by zero; binary samples are one byte each.
    const int64 maxAllowed = h.variant == 5 || h.variant == 6 ? 255 : MaxSampleValue;
    if (h.maxValue < 1 || h.maxValue > maxAllowed) {
        return FormatPlaceholders(U"maximum value {} not supported", h.maxValue);
    }
    // Binary samples are stored one byte each: a file too short for them is damaged. (Text and
    // bitmap data that ends early keeps what was read.)
    if (h.variant == 5 || h.variant == 6) {
        const auto needed = static_cast<std::size_t>(h.width * h.height * (h.variant == 6 ? 3 : 1));
        if (available < needed) return U"the pixel data is truncated";
    }
    return String();
}

} // namespace

const Array<String>& ImageFormat_PPM::possibleExtensions() const {
    static const Array<String> extensions{U"ppm", U"pgm", U"pbm", U"pnm"};
    return extensions;
}

Point ImageFormat_PPM::getSize(const IReader& reader) const {
    std::vector<uint8> bytes(static_cast<std::size_t>(std::clamp<int64>(reader.size() - reader.getPos(), 0, SizeLookahead)));
    const int64 got = reader.lookahead(bytes.data(), static_cast<int64>(bytes.size()));
    Header header;
    String reason;
    if (!HeaderParser(bytes.data(), static_cast<std::size_t>(std::max<int64>(got, 0))).parse(header, true, reason)) {
        return Point(0, 0);
    }
    return Point(static_cast<int32>(header.width), static_cast<int32>(header.height));
}

Image ImageFormat_PPM::decode(IReader& reader, ImageDecodeLimit& limit) const {
    constexpr const char32_t* function = U"ImageFormat_PPM::decode()";
    // The header first, from the bytes looked ahead: one that states no picture, or more than
    // the file holds, is damaged, told before the file is read whole. (A header longer than the
    // bytes looked ahead, its comments long, is tested once the file is read.)
    {
        const int64 remaining = std::max<int64>(reader.size() - reader.getPos(), 0);
        std::vector<uint8> head(static_cast<std::size_t>(std::min(remaining, SizeLookahead)));
        const int64 got = std::max<int64>(reader.lookahead(head.data(), static_cast<int64>(head.size())), 0);
        Header h;
        String reason;
        const bool parsed = HeaderParser(head.data(), static_cast<std::size_t>(got)).parse(h, false, reason);
        if (parsed && h.dataStart < static_cast<std::size_t>(got)) {
            reason = HeaderDamage(h, static_cast<std::size_t>(remaining) - h.dataStart);
        } else if (parsed || got < remaining) {
            reason.clear();
        }
        if (!reason.empty()) {
            LogCodecFailure(function, reason);
            return Image();
        }
    }
    std::vector<uint8> data;
    if (!detail::ReadRest(reader, data, limit)) {
        if (!limit.refused) LogCodecFailure(function, U"the data could not be read");
        return Image();
    }
    Header h;
    String reason;
    if (!HeaderParser(data.data(), data.size()).parse(h, false, reason)) {
        LogCodecFailure(function, reason);
        return Image();
    }
    reason = HeaderDamage(h, data.size() - h.dataStart);
    if (!reason.empty()) {
        LogCodecFailure(function, reason);
        return Image();
    }
    if (!limit.admits(static_cast<uint64>(h.width), static_cast<uint64>(h.height))) return Image();

    const uint8* pixels = data.data() + h.dataStart;
    const std::size_t available = data.size() - h.dataStart;
    Image image(static_cast<std::size_t>(h.width), static_cast<std::size_t>(h.height));
    switch (h.variant) {
    case 4:
        DecodeBitmapRows(h, pixels, available, image);
        break;
    case 5:
    case 6:
        DecodeBinary(h, pixels, image);
        break;
    default:
        if (!DecodeText(h, pixels, available, image)) {
            LogCodecFailure(function, U"the pixel data is malformed");
            return Image();
        }
        break;
    }
    return image;
}

bool ImageFormat_PPM::encode(const Image& image, IWriter& writer) const {
    return encode(image, writer, PPMType::P6);
}

bool ImageFormat_PPM::encode(const Image& image, IWriter& writer, PPMType type) const {
    constexpr const char32_t* function = U"ImageFormat_PPM::encode()";
    if (!writer.isOpen()) return false;
    const auto variant = static_cast<int32>(type);
    if (variant < 0 || variant > 5) {
        LogCodecFailure(function, FormatPlaceholders(U"PPM type {} not supported", variant));
        return false;
    }
    if (image.isEmpty()) {
        LogCodecFailure(function, U"Image is empty");
        return false;
    }
    const auto width = static_cast<uint32>(image.width());
    const auto height = static_cast<uint32>(image.height());
    std::string out = "P" + std::to_string(variant + 1) + "\n" + std::to_string(width) + " " +
                      std::to_string(height) + "\n";
    if (type != PPMType::P1 && type != PPMType::P4) out += "255\n";
    bool ok = Write(writer, out);
    for (uint32 y = 0; ok && y < height; ++y) {
        EncodeRow(type, image[y], width, out);
        ok = Write(writer, out);
    }
    if (!ok) LogCodecFailure(function, U"writing failed");
    return ok;
}

} // namespace hvn
