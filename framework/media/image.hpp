#pragma once
// hvn::Image: a CPU-side picture of 8-bit RGBA pixels, row by row from the top, at most
// 8192 pixels a side. Processing, compositing and shape drawing live in their own files.
#include <cstddef>
#include <functional>

#include "framework/core/base/array.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/media/image_format_types.hpp"

namespace hvn {

class IReader;
class IWriter;
struct Emoji;
struct Icon;
class Polygon;
class MultiPolygon;

// Neighbours a flood fill spreads to: the four edge neighbours, or all eight.
enum class FloodFillConnectivity : int32 {
    Value4 = 4,
    Value8 = 8,
};

class Image {
public:
    // Longest allowed side; a larger one gives the empty 0x0 image (no error).
    static constexpr std::size_t MaxSide = 8192;

    using value_type = Color;
    using iterator = Array<Color>::iterator;
    using const_iterator = Array<Color>::const_iterator;

    Image() = default;
    Image(const Image&) = default;
    Image(Image&& other) noexcept;

    // size x size, width x height or size.x x size.y pixels of (0, 0, 0, 0) or the colour.
    // A negative Point component counts as a side above the limit.
    explicit Image(std::size_t size);
    Image(std::size_t size, const Color& color);
    explicit Image(const Point& size);
    Image(const Point& size, const Color& color);
    Image(std::size_t width, std::size_t height);
    Image(std::size_t width, std::size_t height, const Color& color);

    // The file decoded by the engine's image-format registry; empty when it cannot be read,
    // decoded, or when no engine runs.
    explicit Image(const FilePath& path);
    // Colour from the first file, alpha from the second file's red channel (over the overlap).
    Image(const FilePath& rgb, const FilePath& alpha);
    // One colour everywhere (its alpha unused), alpha from the file's red channel.
    Image(const Color& rgb, const FilePath& alpha);
    // The glyph rendered by the font subsystem (defined with it, framework/font): empty without
    // the face or the glyph. An icon renders at its size.
    explicit Image(const Emoji& emoji);
    explicit Image(const Icon& icon);
    // The reader's bytes from its position; Unspecified detects the format from the header.
    Image(IReader&& reader, ImageFormat format = ImageFormat::Unspecified);

    Image& operator=(const Image&) = default;
    Image& operator=(Image&& other) noexcept;
    Image& assign(const Image& other) { return *this = other; }

    int32 width() const noexcept { return static_cast<int32>(m_width); }
    int32 height() const noexcept { return static_cast<int32>(m_height); }
    Point size() const noexcept { return Point(width(), height()); }
    uint32 stride() const noexcept { return m_width * 4; }
    uint32 num_pixels() const noexcept { return m_width * m_height; }
    uint32 size_bytes() const noexcept { return m_width * m_height * 4; }

    // Empty means no pixels; a 0x5 image is empty yet reports height 5.
    bool isEmpty() const noexcept { return m_pixels.empty(); }
    explicit operator bool() const noexcept { return !isEmpty(); }

    void shrink_to_fit();
    void clear() noexcept;
    void release();
    Image cloned() const { return *this; }

    // Unchecked: (x, y) must lie inside the image.
    Color& operator[](const Point& pos) noexcept { return m_pixels[index(pos.x, pos.y)]; }
    const Color& operator[](const Point& pos) const noexcept { return m_pixels[index(pos.x, pos.y)]; }
    // Row y, so that image[y][x] is pixel (x, y).
    Color* operator[](std::size_t y) noexcept { return m_pixels.data() + y * m_width; }
    const Color* operator[](std::size_t y) const noexcept { return m_pixels.data() + y * m_width; }

    Color* data() noexcept { return m_pixels.data(); }
    const Color* data() const noexcept { return m_pixels.data(); }
    uint8* dataAsUint8() noexcept { return reinterpret_cast<uint8*>(m_pixels.data()); }
    const uint8* dataAsUint8() const noexcept { return reinterpret_cast<const uint8*>(m_pixels.data()); }
    const Array<Color>& asArray() const noexcept { return m_pixels; }
    iterator begin() noexcept { return m_pixels.begin(); }
    iterator end() noexcept { return m_pixels.end(); }
    const_iterator begin() const noexcept { return m_pixels.begin(); }
    const_iterator end() const noexcept { return m_pixels.end(); }

    void fill(const Color& color) noexcept;

    // The pixel array is resized as a flat array: existing pixels keep their array positions,
    // new ones are (0, 0, 0, 0). Same size: no change. A side above the limit empties the image.
    void resize(std::size_t width, std::size_t height);
    void resize(const Point& size);
    // As above, but a changed size makes every pixel the colour; the same size changes nothing.
    void resize(std::size_t width, std::size_t height, const Color& color);
    void resize(const Point& size, const Color& color);
    // Cuts rows off the bottom, or appends rows of the colour.
    void resizeRows(std::size_t rows, const Color& color);

    // Pixel at wrapped, clamped or mirrored coordinates. An empty image has no pixel to give:
    // these then return transparent black.
    const Color& getPixel_Repeat(int32 x, int32 y) const noexcept;
    const Color& getPixel_Repeat(const Point& pos) const noexcept { return getPixel_Repeat(pos.x, pos.y); }
    const Color& getPixel_Clamp(int32 x, int32 y) const noexcept;
    const Color& getPixel_Clamp(const Point& pos) const noexcept { return getPixel_Clamp(pos.x, pos.y); }
    const Color& getPixel_Mirror(int32 x, int32 y) const noexcept;
    const Color& getPixel_Mirror(const Point& pos) const noexcept { return getPixel_Mirror(pos.x, pos.y); }

    // Bilinear samples in 0..1 per channel (coordinates between -1 and 0 extrapolate);
    // (0, 0, 0, 0) for an empty image.
    ColorF sample_Repeat(double x, double y) const noexcept;
    ColorF sample_Repeat(const Vec2& pos) const noexcept { return sample_Repeat(pos.x, pos.y); }
    ColorF sample_Clamp(double x, double y) const noexcept;
    ColorF sample_Clamp(const Vec2& pos) const noexcept { return sample_Clamp(pos.x, pos.y); }
    ColorF sample_Mirror(double x, double y) const noexcept;
    ColorF sample_Mirror(const Vec2& pos) const noexcept { return sample_Mirror(pos.x, pos.y); }

    // A rect.w x rect.h copy of the area; parts outside this image are transparent black.
    Image clipped(const Rect& rect) const;
    Image clipped(int32 x, int32 y, int32 w, int32 h) const { return clipped(Rect(x, y, w, h)); }
    Image clipped(const Point& pos, int32 w, int32 h) const { return clipped(Rect(pos.x, pos.y, w, h)); }
    Image clipped(int32 x, int32 y, const Point& size) const { return clipped(Rect(x, y, size.x, size.y)); }
    Image clipped(const Point& pos, const Point& size) const { return clipped(Rect(pos.x, pos.y, size.x, size.y)); }

    // Compositing (image_compositing.cpp). This image, multiplied by the colour per channel, goes
    // into dst with its top-left pixel at pos, clipped to dst. overwrite replaces all four channels;
    // paint blends R, G and B by source alpha x colour alpha and keeps dst's alpha. Both do nothing
    // when dst is this image.
    void overwrite(Image& dst, const Point& pos, const Color& color = Color(255, 255, 255, 255)) const;
    void paint(Image& dst, const Point& pos, const Color& color = Color(255, 255, 255, 255)) const;

    // Filters (image_filters.cpp); each returns *this. luma = (0.299 R + 0.587 G) + 0.114 B in
    // double. grayscale sets R, G and B to the truncated luma; negate inverts them; sepia adds a
    // warm tint scaled by level (clamped to 0..255) to the luma. Alpha is kept by all three.
    Image& grayscale() noexcept;
    Image& negate() noexcept;
    Image& sepia(int32 level) noexcept;
    // Box blur of (2 horizontal + 1) x (2 vertical + 1) pixels over all four channels, mirrored at
    // the edges without repeating the edge pixel. Nothing for a negative size or both 0.
    Image& blur(int32 size) { return blur(size, size); }
    Image& blur(int32 horizontal, int32 vertical);
    // Recolours R, G and B of the region connected to pos whose channels lie within
    // [seed - lowerDifference, seed + upperDifference] of the seed's; alpha is never touched.
    // Nothing for an empty image or a seed outside it. Negative differences throw cv::Exception.
    Image& floodFill(const Point& pos, const Color& color,
                     FloodFillConnectivity connectivity = FloodFillConnectivity::Value4,
                     int32 lowerDifference = 0, int32 upperDifference = 0);

    // Outlines (image_to_polygon.cpp): the pixels whose alpha (grayscale: red) is above the
    // threshold, traced at twice the resolution and scaled back to pixel units. The Polygons forms
    // give every traced polygon; the others the largest, or an empty polygon when none. Centered
    // moves the image centre to the origin.
    MultiPolygon alphaToPolygons(uint32 threshold = 160, bool allowHoles = true) const;
    MultiPolygon grayscaleToPolygons(uint32 threshold = 160, bool allowHoles = true) const;
    Polygon alphaToPolygon(uint32 threshold = 160, bool allowHoles = true) const;
    Polygon alphaToPolygonCentered(uint32 threshold = 160, bool allowHoles = true) const;
    Polygon grayscaleToPolygon(uint32 threshold = 160, bool allowHoles = true) const;
    Polygon grayscaleToPolygonCentered(uint32 threshold = 160, bool allowHoles = true) const;

    // Calls the function once per pixel in storage order.
    Image& forEachPixel(const std::function<void(Color&)>& function);

    // Writes the file; Unspecified takes the format from the extension. False (and a log
    // line) for an empty image or when the registry or the file fails.
    bool save(const FilePath& path, ImageFormat format = ImageFormat::Unspecified) const;
    // Writes a PNG file with the given row filters.
    bool savePNG(const FilePath& path, PNGFilter filter) const;
    // The PNG file's bytes into writer (a capture written through a held folder).
    bool encodePNG(IWriter& writer, PNGFilter filter) const;
    // Asks for the path with the save dialog of the image types (image_dialog.cpp), then saves
    // as save does. False for an empty image (logged, no dialog) and when the user cancels.
    bool saveWithDialog() const;

private:
    std::size_t index(std::size_t x, std::size_t y) const noexcept { return y * m_width + x; }

    Array<Color> m_pixels;
    uint32 m_width = 0;
    uint32 m_height = 0;
};

} // namespace hvn
