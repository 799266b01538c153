#pragma once
// Quad: a general quadrilateral p0, p1, p2, p3. Quads made from rectangles run clockwise on
// screen (top-left, top-right, bottom-right, bottom-left); stretched() grows such a quad outward
// and shrinks a counter-clockwise one.
//
// The draw members hand one primitive to the engine's 2D renderer (quad_draw.cpp).
#include <array>

#include "framework/core/values/shape_mouse_members.hpp"
#include "framework/math/line.hpp"

namespace hvn {

struct TextureRegion;
struct TexturedQuad;
class Polygon;

struct Quad {
    Vec2 p0;
    Vec2 p1;
    Vec2 p2;
    Vec2 p3;

    constexpr Quad() noexcept = default;
    constexpr Quad(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) noexcept
        : p0(x0, y0), p1(x1, y1), p2(x2, y2), p3(x3, y3) {}
    constexpr Quad(const Vec2& p0_, const Vec2& p1_, const Vec2& p2_, const Vec2& p3_) noexcept
        : p0(p0_), p1(p1_), p2(p2_), p3(p3_) {}

    // The region's texture over the quad (defined with the textures).
    TexturedQuad operator()(const TextureRegion& region) const;

    // Takes every argument list of the constructors.
    template <class... Args>
    constexpr Quad& set(Args... args) noexcept {
        return *this = Quad(args...);
    }
    constexpr Quad& set(const Quad& quad) noexcept { return *this = quad; }

    // Corner i (0 ... 3); an index above 3 gives p3.
    constexpr Vec2& p(uint32 i) noexcept { return i == 0 ? p0 : i == 1 ? p1 : i == 2 ? p2 : p3; }
    constexpr const Vec2& p(uint32 i) const noexcept { return i == 0 ? p0 : i == 1 ? p1 : i == 2 ? p2 : p3; }

    constexpr Quad& moveBy(double dx, double dy) noexcept { return moveBy(Vec2(dx, dy)); }
    constexpr Quad& moveBy(const Vec2& v) noexcept {
        p0 += v;
        p1 += v;
        p2 += v;
        p3 += v;
        return *this;
    }
    constexpr Quad movedBy(double dx, double dy) const noexcept { return Quad(*this).moveBy(dx, dy); }
    constexpr Quad movedBy(const Vec2& v) const noexcept { return Quad(*this).moveBy(v); }

    // Every corner rotated about the point, clockwise on screen for a positive angle.
    Quad rotatedAt(const Vec2& pos, double angle) const noexcept;
    Quad rotatedAt(double x, double y, double angle) const noexcept { return rotatedAt(Vec2(x, y), angle); }

    // Every edge moved by size along its normal and the corners re-intersected. Three corners on
    // one line (parallel neighbouring edges) give non-finite corners.
    Quad stretched(double size) const noexcept;

    // The triangles (p0, p1, p2) and (p2, p3, p0).
    double area() const noexcept;
    double perimeter() const noexcept;

    // The corners with the triangles (0, 1, 3) and (3, 1, 2) (shape_polygons.cpp).
    Polygon asPolygon() const;

    const Quad& draw(const ColorF& color = Palette::White) const;
    // Colour i at corner i.
    const Quad& draw(const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const;
    // The closed outline, centred on the edges.
    const Quad& drawFrame(double thickness = 1.0, const ColorF& color = Palette::White) const;
    // innerThickness inside the edges, outerThickness outside (for clockwise corners).
    const Quad& drawFrame(double innerThickness, double outerThickness, const ColorF& color = Palette::White) const;

    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    // Corners truncated to whole pixels; the frames are the closed line string of the corners.
    const Quad& paint(Image& image, const Color& color) const;
    const Quad& overwrite(Image& image, const Color& color, bool antialiased = true) const;
    const Quad& paintFrame(Image& image, int32 thickness, const Color& color) const;
    const Quad& overwriteFrame(Image& image, int32 thickness, const Color& color, bool antialiased = true) const;

    // The cursor over the shape; a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    friend constexpr bool operator==(const Quad&, const Quad&) noexcept = default;

private:
    constexpr std::array<Vec2, 4> corners() const noexcept { return {p0, p1, p2, p3}; }
    const Quad& drawOutline(const Quad& outline, double thickness, bool inner, const ColorF& color) const;
};

// Text form: "((x0, y0), (x1, y1), (x2, y2), (x3, y3))".
void Formatter(FormatData& data, const Quad& value);

} // namespace hvn
