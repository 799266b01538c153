#pragma once
// Line: a line segment from `begin` to `end`. Zero-length segments pass through every formula:
// their length is 0, closest() gives begin and stretched() leaves them unchanged.
//
// The draw members hand one segment to the engine's 2D renderer (line_draw.cpp).
#include "framework/core/base/optional.hpp"
#include "framework/core/values/line_style.hpp"
#include "framework/core/values/palette.hpp"
#include "framework/core/values/rect.hpp"

namespace hvn {

struct Line {
    Vec2 begin;
    Vec2 end;

    constexpr Line() noexcept = default;
    constexpr Line(double x0, double y0, double x1, double y1) noexcept : begin(x0, y0), end(x1, y1) {}
    constexpr Line(const Vec2& begin_, double x1, double y1) noexcept : begin(begin_), end(x1, y1) {}
    constexpr Line(double x0, double y0, const Vec2& end_) noexcept : begin(x0, y0), end(end_) {}
    constexpr Line(const Vec2& begin_, const Vec2& end_) noexcept : begin(begin_), end(end_) {}

    // Takes every argument list of the constructors.
    template <class... Args>
    constexpr Line& set(Args... args) noexcept {
        return *this = Line(args...);
    }
    constexpr Line& set(const Line& line) noexcept { return *this = line; }

    constexpr Line& moveBy(double dx, double dy) noexcept { return moveBy(Vec2(dx, dy)); }
    constexpr Line& moveBy(const Vec2& v) noexcept {
        begin += v;
        end += v;
        return *this;
    }
    constexpr Line movedBy(double dx, double dy) const noexcept { return Line(*this).moveBy(dx, dy); }
    constexpr Line movedBy(const Vec2& v) const noexcept { return Line(*this).moveBy(v); }

    // end - begin.
    constexpr Vec2 vector() const noexcept { return end - begin; }
    constexpr Line reversed() const noexcept { return {end, begin}; }
    constexpr Line& reverse() noexcept { return *this = reversed(); }

    double length() const noexcept { return vector().length(); }
    constexpr double lengthSq() const noexcept { return vector().lengthSq(); }
    constexpr Vec2 center() const noexcept { return {(begin.x + end.x) * 0.5, (begin.y + end.y) * 0.5}; }

    // The point of the segment nearest to pos.
    Vec2 closest(const Vec2& pos) const noexcept;

    RectF boundingRect() const noexcept;

    // Both ends pushed outward along the line by `length`.
    Line stretched(double length) const noexcept;
    // begin pushed back by a, end pushed forward by b.
    Line stretched(double a, double b) const noexcept;

    // Where the two segments cross, bounds included. Collinear overlapping segments give a present
    // (NaN, NaN); parallel or disjoint ones none.
    Optional<Vec2> intersectsAt(const Line& other) const noexcept;

    // Drawing through the 2D renderer, LineStyle::Default and thickness 1 unless given; two
    // colours are those of begin and end.
    const Line& draw(const ColorF& color = Palette::White) const;
    const Line& draw(const ColorF& colorBegin, const ColorF& colorEnd) const;
    const Line& draw(double thickness, const ColorF& color = Palette::White) const;
    const Line& draw(double thickness, const ColorF& colorBegin, const ColorF& colorEnd) const;
    const Line& draw(const LineStyle& style, double thickness, const ColorF& color = Palette::White) const;
    const Line& draw(const LineStyle& style, double thickness, const ColorF& colorBegin,
                     const ColorF& colorEnd) const;
    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    // The segment's ends are truncated to whole pixels; paint covers the segment with round
    // caps, each pixel once; overwrite is OpenCV's line (antialiased or 8-connected). Nothing
    // for a thickness below 1.
    const Line& paint(Image& image, const Color& color) const { return paint(image, 1, color); }
    const Line& paint(Image& image, int32 thickness, const Color& color) const;
    const Line& overwrite(Image& image, const Color& color, bool antialiased = true) const {
        return overwrite(image, 1, color, antialiased);
    }
    const Line& overwrite(Image& image, int32 thickness, const Color& color, bool antialiased = true) const;
    // The arrow's polygon (Shape2D::Arrow) blended into the image, or written antialiased.
    const Line& paintArrow(Image& image, double width, const Vec2& headSize, const Color& color) const;
    const Line& overwriteArrow(Image& image, double width, const Vec2& headSize, const Color& color) const;

    // The arrow from begin to end (Shape2D::Arrow), filled with the colour.
    const Line& drawArrow(double width = 1.0, const Vec2& headSize = Vec2(5.0, 5.0),
                          const ColorF& color = Palette::White) const;

    // Compares x0, y0, x1, y1 with ==.
    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    friend constexpr bool operator==(const Line&, const Line&) noexcept = default;
};

// Text form: "((x0, y0), (x1, y1))", the points with the FormatData's decimal places.
void Formatter(FormatData& data, const Line& value);

} // namespace hvn
