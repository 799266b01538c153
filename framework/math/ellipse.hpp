#pragma once
// Ellipse: axis-aligned, centre (x, y) with semi-axes a (along x) and b (along y). Zero or
// negative semi-axes pass through every formula.
//
// The draw members hand one primitive to the engine's 2D renderer (circle_draw.cpp).
#include "framework/math/circle.hpp"

namespace hvn {

struct Ellipse {
    double x = 0;
    double y = 0;
    double a = 0;
    double b = 0;

    constexpr Ellipse() noexcept = default;
    explicit constexpr Ellipse(double r) noexcept : Ellipse(0, 0, r, r) {}
    constexpr Ellipse(double a_, double b_) noexcept : Ellipse(0, 0, a_, b_) {}
    constexpr Ellipse(double x_, double y_, double r) noexcept : Ellipse(x_, y_, r, r) {}
    constexpr Ellipse(double x_, double y_, double a_, double b_) noexcept : x(x_), y(y_), a(a_), b(b_) {}
    explicit constexpr Ellipse(const Vec2& center) noexcept : Ellipse(center.x, center.y, 0, 0) {}
    constexpr Ellipse(const Vec2& center, double r) noexcept : Ellipse(center.x, center.y, r, r) {}
    constexpr Ellipse(const Vec2& center, double a_, double b_) noexcept : Ellipse(center.x, center.y, a_, b_) {}
    constexpr Ellipse(double x_, double y_, const Vec2& axis) noexcept : Ellipse(x_, y_, axis.x, axis.y) {}
    constexpr Ellipse(const Vec2& center, const Vec2& axis) noexcept : Ellipse(center.x, center.y, axis.x, axis.y) {}
    explicit constexpr Ellipse(const Circle& c) noexcept : Ellipse(c.x, c.y, c.r, c.r) {}
    // Centred in the rectangle, touching its edges.
    explicit constexpr Ellipse(const RectF& rect) noexcept
        : Ellipse(rect.x + rect.w * 0.5, rect.y + rect.h * 0.5, rect.w * 0.5, rect.h * 0.5) {}

    // (x, y) as a vector; written through setCenter.
    constexpr Vec2 center() const noexcept { return {x, y}; }

    constexpr Ellipse& set(double x_, double y_, double a_, double b_) noexcept { return *this = {x_, y_, a_, b_}; }
    constexpr Ellipse& set(const Vec2& center_, double r) noexcept { return *this = Ellipse(center_, r); }
    constexpr Ellipse& set(const Vec2& center_, double a_, double b_) noexcept {
        return *this = Ellipse(center_, a_, b_);
    }
    constexpr Ellipse& set(double x_, double y_, const Vec2& axis) noexcept { return *this = Ellipse(x_, y_, axis); }
    constexpr Ellipse& set(const Vec2& center_, const Vec2& axis) noexcept { return *this = Ellipse(center_, axis); }
    constexpr Ellipse& set(const Circle& circle) noexcept { return *this = Ellipse(circle); }
    constexpr Ellipse& set(const RectF& rect) noexcept { return *this = Ellipse(rect); }
    constexpr Ellipse& set(const Ellipse& ellipse) noexcept { return *this = ellipse; }
    constexpr Ellipse& setCenter(double x_, double y_) noexcept {
        x = x_;
        y = y_;
        return *this;
    }
    constexpr Ellipse& setCenter(const Vec2& center_) noexcept { return setCenter(center_.x, center_.y); }
    constexpr Ellipse& setPos(double x_, double y_) noexcept { return setCenter(x_, y_); }
    constexpr Ellipse& setPos(const Vec2& pos) noexcept { return setCenter(pos.x, pos.y); }

    constexpr Ellipse& moveBy(double dx, double dy) noexcept { return setCenter(x + dx, y + dy); }
    constexpr Ellipse& moveBy(const Vec2& v) noexcept { return moveBy(v.x, v.y); }
    constexpr Ellipse movedBy(double dx, double dy) const noexcept { return Ellipse(*this).moveBy(dx, dy); }
    constexpr Ellipse movedBy(const Vec2& v) const noexcept { return Ellipse(*this).moveBy(v); }

    constexpr Ellipse stretched(double size) const noexcept { return stretched(size, size); }
    constexpr Ellipse stretched(double dx, double dy) const noexcept { return {x, y, a + dx, b + dy}; }
    constexpr Ellipse scaled(double s) const noexcept { return scaled(s, s); }
    constexpr Ellipse scaled(double sx, double sy) const noexcept { return {x, y, a * sx, b * sy}; }

    constexpr Vec2 top() const noexcept { return {x, y - b}; }
    constexpr Vec2 bottom() const noexcept { return {x, y + b}; }
    constexpr Vec2 left() const noexcept { return {x - a, y}; }
    constexpr Vec2 right() const noexcept { return {x + a, y}; }

    constexpr double area() const noexcept { return b * a * std::numbers::pi; }
    constexpr RectF boundingRect() const noexcept { return {x - a, y - b, a * 2, b * 2}; }

    // max(quality, 3) vertices clockwise on screen from the right end of the x axis, fanned from
    // vertex 0.
    Polygon asPolygon(uint32 quality = 24) const;

    // Filled; with two colours the colour runs from the centre to the rim.
    const Ellipse& draw(const ColorF& color = Palette::White) const;
    const Ellipse& draw(const ColorF& innerColor, const ColorF& outerColor) const;
    // innerThickness inside the rim, outerThickness outside it.
    const Ellipse& drawFrame(double innerThickness, double outerThickness,
                             const ColorF& color = Palette::White) const;

    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    // Without antialiasing; the rim lies at a + 0.5 and b + 0.5.
    const Ellipse& paint(Image& image, const Color& color) const;
    const Ellipse& overwrite(Image& image, const Color& color) const;

    // The cursor over the shape; a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    friend constexpr bool operator==(const Ellipse&, const Ellipse&) noexcept = default;
};

constexpr Ellipse Circle::stretched(double dx, double dy) const noexcept { return {x, y, r + dx, r + dy}; }
constexpr Ellipse Circle::scaled(double sx, double sy) const noexcept { return {x, y, r * sx, r * sy}; }

// Text form: "(x, y, a, b)" like a Vec4, with the FormatData's decimal places.
void Formatter(FormatData& data, const Ellipse& value);

} // namespace hvn
