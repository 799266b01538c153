/*
 * Holds an image as one flat pixel array plus a width and height, and keeps the array length equal
 * to width x height through building, moving, resizing and clearing. Constructors funnel into the
 * one taking width, height and colour, or into the image-format registry when the pixels come from
 * a file or reader. Reads at arbitrary coordinates pass through a mapping function chosen at
 * compile time, which folds them into the image before the row lookup. Saving checks for pixels
 * and a registry first, then hands the encoding to that registry.
 */
#include "framework/media/image.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "framework/core/api/logger.hpp"
#include "framework/core/io/ireader.hpp"
#include "framework/media/image_codec.hpp"
#include "framework/media/image_format.hpp"

namespace hvn {

namespace {

// PixelAt returns a reference to this for an empty image, so it needs static storage and must
// outlive the call.
constexpr Color Transparent{0, 0, 0, 0};

// Run before width x height is computed: within the limit the product is at most 8192 x 8192 =
// 67108864 pixels, or 268435456 bytes, which still fits the uint32 size getters.
bool TooLarge(std::size_t width, std::size_t height) noexcept {
    return width > Image::MaxSide || height > Image::MaxSide;
}

// A negative component becomes a huge size_t, which the side limit then rejects.
std::size_t Widen(int32 side) noexcept {
    return static_cast<std::size_t>(static_cast<int64>(side));
}

// Coordinate mappings of the getPixel and sample members; n >= 1.
int64 MapClamp(int64 v, int64 n) noexcept {
    return v < 0 ? 0 : (v > n - 1 ? n - 1 : v);
}

int64 MapRepeat(int64 v, int64 n) noexcept {
    const int64 m = v % n;
    // C++ gives the remainder the sign of v: for n = 4, v = -1 leaves m = -1, which becomes 3.
    return m < 0 ? m + n : m;
}

// The edge pixel repeats: -1 -> 0, n -> n - 1.
int64 MapMirror(int64 v, int64 n) noexcept {
    // One period is the row followed by its reflection, 2n long. For n = 4, v = 5 falls in the
    // reflected half and gives 8 - 1 - 5 = 2.
    const int64 m = MapRepeat(v, 2 * n);
    return m < n ? m : 2 * n - 1 - m;
}

// Truncated toward zero; values outside int32 are pinned so the conversion is defined.
int64 TruncateCoordinate(double v) noexcept {
    constexpr double limit = static_cast<double>(std::numeric_limits<int32>::max());
    // The comparison is negated so that NaN, which fails every ordering test, also ends here and
    // never reaches the cast.
    if (!(v > -limit)) return -static_cast<int64>(limit);
    if (!(v < limit)) return static_cast<int64>(limit);
    return static_cast<int64>(v);
}

template <int64 (*Map)(int64, int64)>
const Color& PixelAt(const Image& image, int64 x, int64 y) noexcept {
    // The mappings need n >= 1, and MapRepeat would divide by zero. Testing for pixels instead of
    // one side also covers a 0x5 image.
    if (image.isEmpty()) return Transparent;
    return image[static_cast<std::size_t>(Map(y, image.height()))][Map(x, image.width())];
}

template <int64 (*Map)(int64, int64)>
ColorF Sample(const Image& image, double x, double y) noexcept {
    if (image.isEmpty()) return ColorF(0.0, 0.0, 0.0, 0.0);
    const int64 x0 = TruncateCoordinate(x);
    const int64 y0 = TruncateCoordinate(y);
    // Truncation makes x = -0.5 give x0 = 0 and fx = -0.5, so the blend runs backwards from column
    // 0: values 100 and 200 in columns 0 and 1 yield 50, not 100.
    const double fx = x - static_cast<double>(x0);
    const double fy = y - static_cast<double>(y0);
    const Color& p00 = PixelAt<Map>(image, x0, y0);
    // Each neighbour is mapped on its own, so under MapRepeat x = 3.5 in a 4-pixel row blends
    // columns 3 and 0. The addition is in 64 bits and cannot overflow at the pinned limit.
    const Color& p10 = PixelAt<Map>(image, x0 + 1, y0);
    const Color& p01 = PixelAt<Map>(image, x0, y0 + 1);
    const Color& p11 = PixelAt<Map>(image, x0 + 1, y0 + 1);
    // Bilinear blend expanded into products of fx and fy. With fy = 0, fx = 0.25, c00 = 100 and
    // c10 = 200 it gives (25 + 100) / 255, about 0.49. The result is not clamped.
    auto channel = [&](uint8 c00, uint8 c10, uint8 c01, uint8 c11) {
        const double a = c00, b = c10, c = c01, d = c11;
        return ((a - b - c + d) * fx * fy + (b - a) * fx + (c - a) * fy + a) / 255.0;
    };
    return ColorF(channel(p00.r, p10.r, p01.r, p11.r), channel(p00.g, p10.g, p01.g, p11.g),
                  channel(p00.b, p10.b, p01.b, p11.b), channel(p00.a, p10.a, p01.a, p11.a));
}

// May be null, so callers test the pointer before using it.
IHalvernImageFormat* Registry() noexcept {
    return detail::GetImageFormatRegistry();
}

} // namespace

Image::Image(Image&& other) noexcept
    : m_pixels(std::move(other.m_pixels)), m_width(std::exchange(other.m_width, 0)),
      m_height(std::exchange(other.m_height, 0)) {
    other.m_pixels.clear();
}

Image::Image(std::size_t size) : Image(size, size) {}

Image::Image(std::size_t size, const Color& color) : Image(size, size, color) {}

Image::Image(const Point& size) : Image(Widen(size.x), Widen(size.y)) {}

Image::Image(const Point& size, const Color& color) : Image(Widen(size.x), Widen(size.y), color) {}

Image::Image(std::size_t width, std::size_t height) : Image(width, height, Transparent) {}

Image::Image(std::size_t width, std::size_t height, const Color& color) {
    // Returning here leaves the member defaults in place, a 0x0 image.
    if (TooLarge(width, height)) return;
    m_pixels.assign(width * height, color);
    m_width = static_cast<uint32>(width);
    m_height = static_cast<uint32>(height);
}

Image::Image(const FilePath& path) {
    if (IHalvernImageFormat* registry = Registry()) *this = registry->load(path);
}

Image::Image(const FilePath& rgb, const FilePath& alpha) : Image(rgb) {
    if (isEmpty()) return;
    const Image mask(alpha);
    // An unreadable mask leaves the colour file's own alpha in place, as do pixels outside the
    // overlap below.
    if (mask.isEmpty()) return;
    const int32 w = std::min(width(), mask.width());
    const int32 h = std::min(height(), mask.height());
    for (int32 y = 0; y < h; ++y) {
        for (int32 x = 0; x < w; ++x) (*this)[y][x].a = mask[y][x].r;
    }
}

Image::Image(const Color& rgb, const FilePath& alpha) : Image(alpha) {
    // The loaded red is read into the new Color before the pixel is overwritten, so the mask value
    // survives.
    for (Color& pixel : m_pixels) pixel = Color(rgb.r, rgb.g, rgb.b, pixel.r);
}

Image::Image(IReader&& reader, ImageFormat format) {
    if (IHalvernImageFormat* registry = Registry()) *this = registry->decode(reader, format);
}

Image& Image::operator=(Image&& other) noexcept {
    // Without this test, a self-move would clear the image's own pixels.
    if (this != &other) {
        m_pixels = std::move(other.m_pixels);
        other.m_pixels.clear();
        m_width = std::exchange(other.m_width, 0);
        m_height = std::exchange(other.m_height, 0);
    }
    return *this;
}

void Image::shrink_to_fit() {
    m_pixels.shrink_to_fit();
}

void Image::clear() noexcept {
    m_pixels.clear();
    m_width = m_height = 0;
}

void Image::release() {
    // The array must be emptied first, since shrinking only gives up room that no pixel occupies.
    clear();
    m_pixels.shrink_to_fit();
}

void Image::fill(const Color& color) noexcept {
    std::fill(m_pixels.begin(), m_pixels.end(), color);
}

void Image::resize(std::size_t width, std::size_t height) {
    if (TooLarge(width, height)) {
        clear();
        return;
    }
    if (width == m_width && height == m_height) return;
    // Rows shift when the width changes: going from 2x2 to 3x2, pixel (0, 1) at array position 2
    // becomes pixel (2, 0). The sizes are set afterwards, so if this throws they keep their old
    // values.
    m_pixels.resize(width * height, Transparent);
    m_width = static_cast<uint32>(width);
    m_height = static_cast<uint32>(height);
}

void Image::resize(const Point& size) {
    resize(Widen(size.x), Widen(size.y));
}

void Image::resize(std::size_t width, std::size_t height, const Color& color) {
    if (TooLarge(width, height)) {
        clear();
        return;
    }
    if (width == m_width && height == m_height) return;
    m_pixels.assign(width * height, color);
    m_width = static_cast<uint32>(width);
    m_height = static_cast<uint32>(height);
}

void Image::resize(const Point& size, const Color& color) {
    resize(Widen(size.x), Widen(size.y), color);
}

void Image::resizeRows(std::size_t rows, const Color& color) {
    if (rows == m_height) return;
    if (TooLarge(m_width, rows)) {
        clear();
        return;
    }
    // The width stays the same, so y * width + x still finds every kept pixel: 4x2 to 4x5 appends
    // 12 pixels after the first 8.
    m_pixels.resize(rows * m_width, color);
    m_height = static_cast<uint32>(rows);
}

const Color& Image::getPixel_Repeat(int32 x, int32 y) const noexcept {
    return PixelAt<MapRepeat>(*this, x, y);
}

const Color& Image::getPixel_Clamp(int32 x, int32 y) const noexcept {
    return PixelAt<MapClamp>(*this, x, y);
}

const Color& Image::getPixel_Mirror(int32 x, int32 y) const noexcept {
    return PixelAt<MapMirror>(*this, x, y);
}

ColorF Image::sample_Repeat(double x, double y) const noexcept {
    return Sample<MapRepeat>(*this, x, y);
}

ColorF Image::sample_Clamp(double x, double y) const noexcept {
    return Sample<MapClamp>(*this, x, y);
}

ColorF Image::sample_Mirror(double x, double y) const noexcept {
    return Sample<MapMirror>(*this, x, y);
}

Image Image::clipped(const Rect& rect) const {
    // A negative side wraps to a huge unsigned value, -1 to 4294967295, and is rejected by the
    // limit test below.
    const auto w = static_cast<uint32>(rect.w);
    const auto h = static_cast<uint32>(rect.h);
    if (TooLarge(w, h)) return Image();
    Image result(w, h);
    // Only the overlap with this image is copied, row by row.
    const int64 left = std::max<int64>(rect.x, 0);
    // Added in 64 bits, so a rect near the int32 limit cannot overflow. For a 10-pixel-wide image,
    // x = -2 and w = 5 give left = 0 and right = 3.
    const int64 right = std::min<int64>(int64{rect.x} + w, m_width);
    const int64 top = std::max<int64>(rect.y, 0);
    const int64 bottom = std::min<int64>(int64{rect.y} + h, isEmpty() ? 0 : m_height);
    // A rect wholly beside the image makes left pass right, as with x = 12 on a width of 10. That
    // would be an invalid range for std::copy, so no row is copied.
    for (int64 y = top; y < bottom && left < right; ++y) {
        const Color* source = (*this)[static_cast<std::size_t>(y)];
        // The target column is shifted by the part cut off on the left: x = -2 puts source column
        // 0 in result column 2.
        std::copy(source + left, source + right, result[static_cast<std::size_t>(y - rect.y)] + (left - rect.x));
    }
    return result;
}

// The function must not resize or clear this image, because the loop is walking its pixel array.
Image& Image::forEachPixel(const std::function<void(Color&)>& function) {
    for (Color& pixel : m_pixels) function(pixel);
    return *this;
}

bool Image::save(const FilePath& path, ImageFormat format) const {
    if (isEmpty()) {
        Logger.write(LogKind::Fail, U"Image::save(): Image is empty");
        return false;
    }
    IHalvernImageFormat* registry = Registry();
    if (!registry) {
        Logger.write(LogKind::Fail, U"Image::save(): the image-format registry is not running");
        return false;
    }
    // Only an unspecified format is looked up from the path; an explicit one is used whatever the
    // extension says.
    if (format == ImageFormat::Unspecified) format = registry->getFormatFromFilePath(path);
    return registry->save(*this, format, path);
}

bool Image::savePNG(const FilePath& path, PNGFilter filter) const {
    if (isEmpty()) {
        Logger.write(LogKind::Fail, U"Image::savePNG(): Image is empty");
        return false;
    }
    IHalvernImageFormat* registry = Registry();
    if (!registry) {
        Logger.write(LogKind::Fail, U"Image::savePNG(): the image-format registry is not running");
        return false;
    }
    // Opening truncates the target, so the checks above come first and an empty image or absent
    // registry leaves an existing file untouched. The lambda runs within this call, which keeps
    // its reference captures valid.
    return detail::EncodeToFile(path, [&](IWriter& writer) { return registry->encodePNG(writer, *this, filter); });
}

bool Image::encodePNG(IWriter& writer, PNGFilter filter) const {
    if (isEmpty()) {
        Logger.write(LogKind::Fail, U"Image::encodePNG(): Image is empty");
        return false;
    }
    IHalvernImageFormat* registry = Registry();
    if (!registry) {
        Logger.write(LogKind::Fail, U"Image::encodePNG(): the image-format registry is not running");
        return false;
    }
    // The writer belongs to the caller: this method neither opens nor closes it.
    return registry->encodePNG(writer, *this, filter);
}

} // namespace hvn
