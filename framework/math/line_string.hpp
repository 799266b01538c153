#pragma once
// LineString: a polyline, an Array of Vec2 with the array's sequence operations. Segment i joins
// points i and i + 1; drawn closed, the last point also joins the first.
//
// The draw members hand the points to the engine's 2D renderer (line_string_draw.cpp); fewer than
// 2 points draw nothing.
#include <algorithm>
#include <initializer_list>

#include "framework/core/base/array.hpp"
#include "framework/math/line.hpp"

namespace hvn {

class Polygon;

class LineString : public Array<Vec2> {
public:
    using Array<Vec2>::assign;
    LineString() = default;
    explicit LineString(const Array<Vec2>& points) : Array<Vec2>(points) {}
    // `count` points (0, 0), or `count` copies of `point`.
    explicit LineString(size_type count) : Array<Vec2>(count) {}
    LineString(size_type count, const Vec2& point) : Array<Vec2>(count, point) {}
    LineString(std::initializer_list<Vec2> points) : Array<Vec2>(points) {}

    // Reuses the storage when it is large enough.
    LineString& assign(const LineString& other) { return *this = other; }

    bool isEmpty() const noexcept { return empty(); }
    explicit operator bool() const noexcept { return !empty(); }
    void push_front(const Vec2& point) { insert(begin(), point); }
    void pop_front() { erase(begin()); }
    LineString& fill(const Vec2& point) {
        std::fill(begin(), end(), point);
        return *this;
    }

    LineString& operator<<(const Vec2& point) {
        push_back(point);
        return *this;
    }

    // size - 1, or 0 with fewer than 2 points.
    uint32 num_lines() const noexcept { return size() < 2 ? 0 : static_cast<uint32>(size() - 1); }
    // Segment index; needs index < num_lines() (not tested).
    Line line(uint32 index) const noexcept { return {(*this)[index], (*this)[index + 1]}; }

    LineString& moveBy(double x, double y) noexcept { return moveBy(Vec2(x, y)); }
    LineString& moveBy(const Vec2& v) noexcept {
        for (Vec2& point : *this) point += v;
        return *this;
    }
    LineString movedBy(double x, double y) const { return LineString(*this).moveBy(x, y); }
    LineString movedBy(const Vec2& v) const { return LineString(*this).moveBy(v); }

    // (minX, minY, maxX - minX, maxY - minY); all zeros when empty.
    RectF calculateBoundingRect() const noexcept;

    // The Catmull-Rom spline through the points with `interpolation` samples per segment: the open
    // one has interpolation * (size - 1) + 1 points from the first to the last point, the closed
    // one interpolation * size + 1 points ending on the first again. Fewer than 2 points give a
    // copy. An interpolation below 1 counts as 1 (the points themselves).
    LineString catmullRom(int32 interpolation = 24) const;
    LineString catmullRomClosed(int32 interpolation = 24) const;

    // The band within distance of the open (or closed) polyline as a polygon (polygon_buffer.cpp),
    // with round joins of `quality` points per full circle and round ends; empty with fewer than 2
    // points or when the band is not one polygon. A negative quality counts as 0.
    Polygon calculateBuffer(double distance, int32 quality = 24) const;
    Polygon calculateBufferClosed(double distance, int32 quality = 24) const;

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    const LineString& draw(const ColorF& color = Palette::White) const;
    const LineString& draw(double thickness, const ColorF& color = Palette::White) const;
    const LineString& draw(const LineStyle& style, double thickness, const ColorF& color = Palette::White) const;
    const LineString& drawClosed(const ColorF& color = Palette::White) const;
    const LineString& drawClosed(double thickness, const ColorF& color = Palette::White) const;
    const LineString& drawClosed(const LineStyle& style, double thickness,
                                 const ColorF& color = Palette::White) const;

    void drawCatmullRom(const ColorF& color = Palette::White, int32 interpolation = 24) const;
    void drawCatmullRom(double thickness, const ColorF& color = Palette::White, int32 interpolation = 24) const;
    void drawCatmullRom(const LineStyle& style, double thickness, const ColorF& color = Palette::White,
                        int32 interpolation = 24) const;
    void drawCatmullRomClosed(const ColorF& color = Palette::White, int32 interpolation = 24) const;
    void drawCatmullRomClosed(double thickness, const ColorF& color = Palette::White,
                              int32 interpolation = 24) const;
    void drawCatmullRomClosed(const LineStyle& style, double thickness, const ColorF& color = Palette::White,
                              int32 interpolation = 24) const;

    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    // Points are truncated to whole pixels. paint joins them with round caps and joints, each
    // pixel once (a single open point covers nothing); overwrite is OpenCV's polylines. Closed
    // also joins the last point to the first. Nothing without points.
    const LineString& paint(Image& image, const Color& color) const { return paint(image, 1, color); }
    const LineString& paint(Image& image, int32 thickness, const Color& color) const;
    const LineString& paintClosed(Image& image, const Color& color) const { return paintClosed(image, 1, color); }
    const LineString& paintClosed(Image& image, int32 thickness, const Color& color) const;
    const LineString& overwrite(Image& image, const Color& color, bool antialiased = true) const {
        return overwrite(image, 1, color, antialiased);
    }
    const LineString& overwrite(Image& image, int32 thickness, const Color& color, bool antialiased = true) const;
    const LineString& overwriteClosed(Image& image, const Color& color, bool antialiased = true) const {
        return overwriteClosed(image, 1, color, antialiased);
    }
    const LineString& overwriteClosed(Image& image, int32 thickness, const Color& color,
                                      bool antialiased = true) const;
};

// Text form: "(" + the points as "(x, y)" joined by ", " + ")", each point with 5 decimal places
// whatever the FormatData's setting; "()" when empty.
void Formatter(FormatData& data, const LineString& value);

} // namespace hvn
