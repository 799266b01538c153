#pragma once
// Circle: centre (x, y) and radius r. Zero or negative radii pass through every formula and go to
// the renderer as they are.
//
// The draw members hand one primitive to the engine's 2D renderer (circle_draw.cpp), which does
// the tessellation. Frames and arcs go to the renderer as an inner radius and a thickness grown
// outward from it, so the inner thickness lies inside the rim and the outer thickness outside.
#include <numbers>

#include "framework/core/values/shape_mouse_members.hpp"
#include "framework/math/line.hpp"

namespace hvn {

struct TextureRegion;
struct TexturedCircle;

struct Ellipse;
class Polygon;

struct Circle {
    double x = 0;
    double y = 0;
    double r = 0;

    constexpr Circle() noexcept = default;
    explicit constexpr Circle(double r_) noexcept : r(r_) {}
    constexpr Circle(double x_, double y_, double r_) noexcept : x(x_), y(y_), r(r_) {}
    constexpr Circle(const Vec2& center, double r_) noexcept : x(center.x), y(center.y), r(r_) {}

    // (x, y) as a vector; written through setCenter.
    constexpr Vec2 center() const noexcept { return {x, y}; }

    constexpr Circle& set(double x_, double y_, double r_) noexcept { return *this = Circle(x_, y_, r_); }
    constexpr Circle& set(const Vec2& center_, double r_) noexcept { return *this = Circle(center_, r_); }
    constexpr Circle& set(const Circle& circle) noexcept { return *this = circle; }
    constexpr Circle& setCenter(double x_, double y_) noexcept {
        x = x_;
        y = y_;
        return *this;
    }
    constexpr Circle& setCenter(const Vec2& center_) noexcept { return setCenter(center_.x, center_.y); }
    constexpr Circle& setPos(double x_, double y_) noexcept { return setCenter(x_, y_); }
    constexpr Circle& setPos(const Vec2& pos) noexcept { return setCenter(pos.x, pos.y); }
    constexpr Circle& setR(double r_) noexcept {
        r = r_;
        return *this;
    }

    constexpr Circle& moveBy(double dx, double dy) noexcept { return setCenter(x + dx, y + dy); }
    constexpr Circle& moveBy(const Vec2& v) noexcept { return moveBy(v.x, v.y); }
    constexpr Circle movedBy(double dx, double dy) const noexcept { return Circle(*this).moveBy(dx, dy); }
    constexpr Circle movedBy(const Vec2& v) const noexcept { return Circle(*this).moveBy(v); }

    constexpr Circle stretched(double size) const noexcept { return {x, y, r + size}; }
    constexpr Ellipse stretched(double dx, double dy) const noexcept;
    constexpr Circle scaled(double s) const noexcept { return {x, y, r * s}; }
    constexpr Ellipse scaled(double sx, double sy) const noexcept;

    constexpr Vec2 top() const noexcept { return {x, y - r}; }
    constexpr Vec2 right() const noexcept { return {x + r, y}; }
    constexpr Vec2 bottom() const noexcept { return {x, y + r}; }
    constexpr Vec2 left() const noexcept { return {x - r, y}; }
    // The horizontal diameter, left to right.
    constexpr Line lineDiameter() const noexcept { return {x - r, y, x + r, y}; }

    constexpr double area() const noexcept { return r * r * std::numbers::pi; }
    constexpr double perimeter() const noexcept { return r * 2 * std::numbers::pi; }

    // max(quality, 3) vertices clockwise on screen from the top, fanned from vertex 0.
    Polygon asPolygon(uint32 quality = 24) const;

    // The cursor over the shape; a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    const Circle& draw(const ColorF& color = Palette::White) const;
    const Circle& draw(const ColorF& innerColor, const ColorF& outerColor) const;
    // Half of the thickness on each side of the rim.
    const Circle& drawFrame(double thickness = 1.0, const ColorF& color = Palette::White) const;
    const Circle& drawFrame(double thickness, const ColorF& innerColor, const ColorF& outerColor) const;
    const Circle& drawFrame(double innerThickness, double outerThickness, const ColorF& color = Palette::White) const;
    const Circle& drawFrame(double innerThickness, double outerThickness, const ColorF& innerColor,
                            const ColorF& outerColor) const;
    // Angles in radians, 0 straight up, clockwise.
    const Circle& drawPie(double startAngle, double angle, const ColorF& color = Palette::White) const;
    const Circle& drawPie(double startAngle, double angle, const ColorF& innerColor, const ColorF& outerColor) const;
    const Circle& drawArc(double startAngle, double angle, double innerThickness = 1.0, double outerThickness = 0.0,
                          const ColorF& color = Palette::White) const;
    const Circle& drawArc(double startAngle, double angle, double innerThickness, double outerThickness,
                          const ColorF& innerColor, const ColorF& outerColor) const;

    // The region's texture over the circle (defined with the textures).
    TexturedCircle operator()(const TextureRegion& region) const;
    // A soft drop shadow: the shape moved by offset, grown by spread and blurred over blurRadius,
    // drawn as one mesh over the renderer's box-shadow texture (shadow.cpp). Nothing for a
    // negative blurRadius.
    const Circle& drawShadow(const Vec2& offset, double blurRadius, double spread = 0.0,
                          const ColorF& color = ColorF(0.0, 0.5)) const;

    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    // Pixel (x, y) stands for the point (x, y); the rim lies at r + 0.5. The frames cover inner
    // thickness inside the rim and outer thickness outside it.
    const Circle& paint(Image& image, const Color& color, bool antialiased = true) const;
    const Circle& overwrite(Image& image, const Color& color, bool antialiased = true) const;
    const Circle& paintFrame(Image& image, double innerThickness, double outerThickness, const Color& color,
                             bool antialiased = true) const;
    const Circle& overwriteFrame(Image& image, double innerThickness, double outerThickness, const Color& color,
                                 bool antialiased = true) const;

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    friend constexpr bool operator==(const Circle&, const Circle&) noexcept = default;
};

// Text form: "(x, y, r)" like a Vec3, with the FormatData's decimal places.
void Formatter(FormatData& data, const Circle& value);

} // namespace hvn
