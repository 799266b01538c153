#pragma once
// Triangle: three corners p0, p1, p2 in either winding; they may coincide. The equilateral
// constructors list the corners clockwise on screen, p0 at the top for angle 0.
//
// The draw members hand one primitive to the engine's 2D renderer (triangle_draw.cpp).
#include <array>

#include "framework/core/values/shape_mouse_members.hpp"
#include "framework/math/line.hpp"

namespace hvn {

class Image;

class Polygon;

struct Triangle {
    Vec2 p0;
    Vec2 p1;
    Vec2 p2;

    constexpr Triangle() noexcept = default;
    // Equilateral with the given side length, centred on the origin, p0 straight up.
    explicit constexpr Triangle(double sides) noexcept
        : p0(0, -sides * 0.5773502691896257), p1(sides * 0.5, sides / 3.4641016151377544),
          p2(-sides * 0.5, sides / 3.4641016151377544) {}
    // Equilateral, centred on the origin, turned clockwise by angle radians.
    Triangle(double sides, double angle) noexcept;
    constexpr Triangle(double x, double y, double sides) noexcept : Triangle(Triangle(sides).movedBy(x, y)) {}
    constexpr Triangle(const Vec2& pos, double sides) noexcept : Triangle(pos.x, pos.y, sides) {}
    Triangle(double x, double y, double sides, double angle) noexcept
        : Triangle(Triangle(sides, angle).movedBy(x, y)) {}
    Triangle(const Vec2& pos, double sides, double angle) noexcept : Triangle(pos.x, pos.y, sides, angle) {}
    constexpr Triangle(double x0, double y0, double x1, double y1, double x2, double y2) noexcept
        : p0(x0, y0), p1(x1, y1), p2(x2, y2) {}
    constexpr Triangle(const Vec2& p0_, const Vec2& p1_, const Vec2& p2_) noexcept : p0(p0_), p1(p1_), p2(p2_) {}

    // Takes every argument list of the constructors.
    template <class... Args>
    Triangle& set(Args... args) noexcept {
        return *this = Triangle(args...);
    }
    constexpr Triangle& set(const Triangle& triangle) noexcept { return *this = triangle; }

    // Corner i (0, 1, 2); the index is not tested.
    constexpr Vec2& p(uint32 i) noexcept { return i == 0 ? p0 : i == 1 ? p1 : p2; }
    constexpr const Vec2& p(uint32 i) const noexcept { return i == 0 ? p0 : i == 1 ? p1 : p2; }
    // Edge 0 = (p0, p1), 1 = (p1, p2), 2 = (p2, p0); any other index throws std::out_of_range.
    Line side(uint32 i) const;

    constexpr Triangle& moveBy(double dx, double dy) noexcept { return moveBy(Vec2(dx, dy)); }
    constexpr Triangle& moveBy(const Vec2& v) noexcept {
        p0 += v;
        p1 += v;
        p2 += v;
        return *this;
    }
    constexpr Triangle movedBy(double dx, double dy) const noexcept { return Triangle(*this).moveBy(dx, dy); }
    constexpr Triangle movedBy(const Vec2& v) const noexcept { return Triangle(*this).moveBy(v); }

    constexpr Vec2 centroid() const noexcept { return {(p0.x + p1.x + p2.x) / 3, (p0.y + p1.y + p2.y) / 3}; }
    constexpr Triangle& setCentroid(double x, double y) noexcept { return setCentroid(Vec2(x, y)); }
    constexpr Triangle& setCentroid(const Vec2& v) noexcept { return moveBy(v - centroid()); }

    double area() const noexcept;
    double perimeter() const noexcept;

    Triangle rotatedAt(const Vec2& center, double angle) const noexcept;
    Triangle rotatedAt(double x, double y, double angle) const noexcept { return rotatedAt(Vec2(x, y), angle); }
    // About the centroid.
    Triangle rotated(double angle) const noexcept { return rotatedAt(centroid(), angle); }

    // Every edge moved by size along its normal and the corners re-intersected: outward for
    // clockwise corners, inward for the other winding. Degenerate triangles give non-finite corners.
    Triangle stretched(double size) const noexcept;

    const Triangle& draw(const ColorF& color = Palette::White) const;
    // Colour ci at corner pi.
    const Triangle& draw(const ColorF& c0, const ColorF& c1, const ColorF& c2) const;
    // The closed outline, centred on the edges.
    const Triangle& drawFrame(double thickness = 1.0, const ColorF& color = Palette::White) const;
    // innerThickness inside the edges, outerThickness outside (for clockwise corners).
    const Triangle& drawFrame(double innerThickness, double outerThickness,
                              const ColorF& color = Palette::White) const;

    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    // Corners truncated to whole pixels; the frames are the closed line string of the corners.
    const Triangle& paint(Image& image, const Color& color) const;
    const Triangle& overwrite(Image& image, const Color& color, bool antialiased = true) const;
    const Triangle& paintFrame(Image& image, int32 thickness, const Color& color) const;
    const Triangle& overwriteFrame(Image& image, int32 thickness, const Color& color, bool antialiased = true) const;

    // The corners as the outer ring with the one triangle (0, 1, 2) (shape_polygons.cpp).
    Polygon asPolygon() const;

    // The cursor over the shape; a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    friend constexpr bool operator==(const Triangle&, const Triangle&) noexcept = default;

private:
    constexpr std::array<Vec2, 3> corners() const noexcept { return {p0, p1, p2}; }
    const Triangle& drawOutline(const Triangle& outline, double thickness, bool inner, const ColorF& color) const;
};

// Text form: "((x0, y0), (x1, y1), (x2, y2))".
void Formatter(FormatData& data, const Triangle& value);

} // namespace hvn
