#pragma once
// RoundRect: a RectF (x, y, w, h) with one corner radius r, stored as given (even negative or
// larger than half a side). area() and perimeter() use it as stored; the outline and drawing use
// the effective radius min(w / 2, h / 2, r).
//
// The draw members hand their primitive to the engine's 2D renderer (round_rect_draw.cpp).
#include <numbers>

#include "framework/core/values/shape_mouse_members.hpp"
#include "framework/math/line.hpp"

namespace hvn {

struct TextureRegion;
struct TexturedRoundRect;
class Polygon;

struct RoundRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    double r = 0;

    constexpr RoundRect() noexcept = default;
    constexpr RoundRect(double x_, double y_, double w_, double h_, double r_) noexcept
        : x(x_), y(y_), w(w_), h(h_), r(r_) {}
    constexpr RoundRect(const Vec2& pos, double w_, double h_, double r_) noexcept
        : RoundRect(pos.x, pos.y, w_, h_, r_) {}
    constexpr RoundRect(double x_, double y_, const Vec2& size, double r_) noexcept
        : RoundRect(x_, y_, size.x, size.y, r_) {}
    // A square.
    constexpr RoundRect(const Vec2& pos, double size, double r_) noexcept : RoundRect(pos.x, pos.y, size, size, r_) {}
    constexpr RoundRect(const Vec2& pos, const Vec2& size, double r_) noexcept
        : RoundRect(pos.x, pos.y, size.x, size.y, r_) {}
    constexpr RoundRect(const RectF& rect_, double r_) noexcept : RoundRect(rect_.x, rect_.y, rect_.w, rect_.h, r_) {}

    // (x, y, w, h) as a rectangle.
    constexpr RectF rect() const noexcept { return {x, y, w, h}; }

    constexpr RoundRect& set(double x_, double y_, double w_, double h_, double r_) noexcept {
        return *this = RoundRect(x_, y_, w_, h_, r_);
    }
    constexpr RoundRect& set(const Vec2& pos, double w_, double h_, double r_) noexcept {
        return *this = RoundRect(pos, w_, h_, r_);
    }
    constexpr RoundRect& set(double x_, double y_, const Vec2& size, double r_) noexcept {
        return *this = RoundRect(x_, y_, size, r_);
    }
    constexpr RoundRect& set(const Vec2& pos, const Vec2& size, double r_) noexcept {
        return *this = RoundRect(pos, size, r_);
    }
    constexpr RoundRect& set(const RectF& rect_, double r_) noexcept { return *this = RoundRect(rect_, r_); }
    constexpr RoundRect& set(const RoundRect& roundRect) noexcept { return *this = roundRect; }
    constexpr RoundRect& setPos(double x_, double y_) noexcept {
        x = x_;
        y = y_;
        return *this;
    }
    constexpr RoundRect& setPos(const Vec2& pos) noexcept { return setPos(pos.x, pos.y); }
    constexpr RoundRect& setCenter(double cx, double cy) noexcept { return setPos(cx - w * 0.5, cy - h * 0.5); }
    constexpr RoundRect& setCenter(const Vec2& center_) noexcept { return setCenter(center_.x, center_.y); }
    constexpr RoundRect& setSize(double w_, double h_) noexcept {
        w = w_;
        h = h_;
        return *this;
    }
    constexpr RoundRect& setSize(const Vec2& size) noexcept { return setSize(size.x, size.y); }

    constexpr RoundRect& moveBy(double dx, double dy) noexcept { return setPos(x + dx, y + dy); }
    constexpr RoundRect& moveBy(const Vec2& v) noexcept { return moveBy(v.x, v.y); }
    constexpr RoundRect movedBy(double dx, double dy) const noexcept { return RoundRect(*this).moveBy(dx, dy); }
    constexpr RoundRect movedBy(const Vec2& v) const noexcept { return RoundRect(*this).moveBy(v); }

    // The rectangle part stretched as RectF::stretched does; r unchanged.
    constexpr RoundRect stretched(double s) const noexcept { return {rect().stretched(s), r}; }
    constexpr RoundRect stretched(double dx, double dy) const noexcept { return {rect().stretched(dx, dy), r}; }
    constexpr RoundRect stretched(const Vec2& s) const noexcept { return {rect().stretched(s), r}; }
    constexpr RoundRect stretched(double top, double right, double bottom, double left) const noexcept {
        return {rect().stretched(top, right, bottom, left), r};
    }

    constexpr Vec2 center() const noexcept { return {x + w * 0.5, y + h * 0.5}; }
    constexpr double area() const noexcept { return w * h - r * (4 - std::numbers::pi) * r; }
    constexpr double perimeter() const noexcept { return (w + h) * 2 - r * (8 - 2 * std::numbers::pi); }

    // The outline fanned from its first point; empty when min(w / 2, h / 2, r) <= 0.
    Polygon asPolygon() const;

    // Filled by the renderer in one call, with the stored radius.
    const RoundRect& draw(const ColorF& color = Palette::White) const;
    // Half of the thickness on each side of the outline.
    const RoundRect& drawFrame(double thickness = 1.0, const ColorF& color = Palette::White) const;
    // innerThickness inside the outline, outerThickness outside; nothing when w and h are both 0.
    const RoundRect& drawFrame(double innerThickness, double outerThickness,
                               const ColorF& color = Palette::White) const;

    // Image painters, defined with the image code (framework/media) and clipped to the image:
    // overwrite stores the colour's four channels, paint blends R, G and B by its alpha and keeps
    // the pixel's alpha. Nothing happens to an empty image.
    // The filled forms go through asPolygon(); the frames are the outline grown by
    // (outer - inner) / 2 as a closed line string of thickness inner + outer.
    const RoundRect& paint(Image& image, const Color& color) const;
    const RoundRect& overwrite(Image& image, const Color& color, bool antialiased = true) const;
    const RoundRect& paintFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color) const;
    const RoundRect& overwriteFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color,
                                    bool antialiased = true) const;

    // A soft drop shadow: the shape moved by offset, grown by spread and blurred over blurRadius,
    // drawn as one mesh over the renderer's box-shadow texture (shadow.cpp). Nothing for a
    // negative blurRadius.
    const RoundRect& drawShadow(const Vec2& offset, double blurRadius, double spread = 0.0,
                          const ColorF& color = ColorF(0.0, 0.5)) const;

    // The cursor over the shape; a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    // The region's texture over the rounded rectangle (defined with the textures).
    TexturedRoundRect operator()(const TextureRegion& region) const;

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }

    friend constexpr bool operator==(const RoundRect&, const RoundRect&) noexcept = default;
};

// Text form: "(x, y, w, h, r)" with the FormatData's decimal places.
void Formatter(FormatData& data, const RoundRect& value);

} // namespace hvn
