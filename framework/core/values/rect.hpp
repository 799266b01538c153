#pragma once
// Axis-aligned rectangles: Rect (int32) and RectF (double), as (x, y, w, h) in screen coordinates
// (y down). Corners: top-left (x, y), top-right (x + w, y), bottom-right (x + w, y + h),
// bottom-left (x, y + h). Nothing normalises a rectangle: zero or negative sizes pass through
// every formula unchanged. Rect's int32 sums and products wrap around on overflow (int_arith.hpp).
//
// The members that draw, ask the mouse or make other shapes are defined in framework/math
// (rect.cpp, rect_draw.cpp, rect_shapes.cpp, shape_mouse.cpp), which this header never includes.
// The draw members hand one primitive to the engine's 2D renderer; the image painters write into
// an hvn::Image and are defined with the image code (framework/media), so only callers that have
// an Image need the media library.
#include "framework/core/values/color.hpp"
#include "framework/core/values/palette.hpp"
#include "framework/core/values/shape_mouse_members.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

struct TextureRegion;
struct TexturedQuad;

class Image;
struct RectF;
struct Line;
struct Quad;
struct RoundRect;
class Polygon;

// ---------------------------------------------------------------------------------------------
struct Rect {
    using value_type = int32;

    int32 x = 0;
    int32 y = 0;
    int32 w = 0;
    int32 h = 0;

    constexpr Rect() noexcept = default;
    explicit constexpr Rect(int32 size) noexcept : Rect(0, 0, size, size) {}
    constexpr Rect(int32 w_, int32 h_) noexcept : Rect(0, 0, w_, h_) {}
    explicit constexpr Rect(Point size) noexcept : Rect(0, 0, size.x, size.y) {}
    constexpr Rect(int32 x_, int32 y_, int32 size) noexcept : Rect(x_, y_, size, size) {}
    constexpr Rect(int32 x_, int32 y_, int32 w_, int32 h_) noexcept : x(x_), y(y_), w(w_), h(h_) {}
    constexpr Rect(int32 x_, int32 y_, Point size) noexcept : Rect(x_, y_, size.x, size.y) {}
    constexpr Rect(Point pos, int32 size) noexcept : Rect(pos.x, pos.y, size, size) {}
    constexpr Rect(Point pos, int32 w_, int32 h_) noexcept : Rect(pos.x, pos.y, w_, h_) {}
    constexpr Rect(Point pos, Point size) noexcept : Rect(pos.x, pos.y, size.x, size.y) {}
    // Truncates each field toward zero (saturating beyond the int32 range; NaN gives 0).
    explicit constexpr Rect(const RectF& rect) noexcept;

    // (x, y) and (w, h) as points; written through setPos and setSize.
    constexpr Point pos() const noexcept { return {x, y}; }
    constexpr Point size() const noexcept { return {w, h}; }

    // The region's texture stretched over the rectangle (defined with the textures).
    TexturedQuad operator()(const TextureRegion& region) const;

    // Takes every argument list of the constructors.
    template <class... Args>
    constexpr Rect& set(Args... args) noexcept {
        return *this = Rect(args...);
    }
    constexpr Rect& set(const Rect& rect) noexcept { return *this = rect; }
    constexpr Rect& setPos(int32 x_, int32 y_) noexcept {
        x = x_;
        y = y_;
        return *this;
    }
    constexpr Rect& setPos(Point pos) noexcept { return setPos(pos.x, pos.y); }
    constexpr Rect& setSize(int32 w_, int32 h_) noexcept {
        w = w_;
        h = h_;
        return *this;
    }
    constexpr Rect& setSize(Point size) noexcept { return setSize(size.x, size.y); }
    // x = cx - w / 2 with integer division truncating toward zero.
    constexpr Rect& setCenter(int32 cx, int32 cy) noexcept {
        return setPos(detail::WrapSub(cx, w / 2), detail::WrapSub(cy, h / 2));
    }
    constexpr Rect& setCenter(Point center) noexcept { return setCenter(center.x, center.y); }

    constexpr Rect& moveBy(int32 dx, int32 dy) noexcept {
        return setPos(detail::WrapAdd(x, dx), detail::WrapAdd(y, dy));
    }
    constexpr Rect& moveBy(Point delta) noexcept { return moveBy(delta.x, delta.y); }
    constexpr Rect movedBy(int32 dx, int32 dy) const noexcept { return Rect(*this).moveBy(dx, dy); }
    constexpr Rect movedBy(Point delta) const noexcept { return movedBy(delta.x, delta.y); }

    constexpr Point tl() const noexcept { return {x, y}; }
    constexpr Point tr() const noexcept { return {rightX(), y}; }
    constexpr Point br() const noexcept { return {rightX(), bottomY()}; }
    constexpr Point bl() const noexcept { return {x, bottomY()}; }
    constexpr Vec2 center() const noexcept { return {x + w * 0.5, y + h * 0.5}; }
    constexpr Vec2 topCenter() const noexcept { return {x + w * 0.5, static_cast<double>(y)}; }
    constexpr Vec2 bottomCenter() const noexcept { return {x + w * 0.5, static_cast<double>(y) + h}; }
    constexpr Vec2 leftCenter() const noexcept { return {static_cast<double>(x), y + h * 0.5}; }
    constexpr Vec2 rightCenter() const noexcept { return {static_cast<double>(x) + w, y + h * 0.5}; }

    constexpr int32 area() const noexcept { return detail::WrapMul(w, h); }
    constexpr int32 perimeter() const noexcept { return detail::WrapMul(detail::WrapAdd(w, h), 2); }

    constexpr Rect stretched(int32 s) const noexcept { return stretched(s, s); }
    constexpr Rect stretched(int32 sx, int32 sy) const noexcept { return stretched(sy, sx, sy, sx); }
    constexpr Rect stretched(Point s) const noexcept { return stretched(s.x, s.y); }
    constexpr Rect stretched(int32 top, int32 right, int32 bottom, int32 left) const noexcept {
        using namespace detail;
        return {WrapSub(x, left), WrapSub(y, top), WrapAdd(WrapAdd(w, left), right), WrapAdd(WrapAdd(h, top), bottom)};
    }

    // Scaled about the centre / about a point, as a RectF.
    constexpr RectF scaled(double s) const noexcept;
    constexpr RectF scaled(double sx, double sy) const noexcept;
    constexpr RectF scaled(const Vec2& s) const noexcept;
    constexpr RectF scaledAt(const Vec2& pos, double s) const noexcept;
    constexpr RectF scaledAt(const Vec2& pos, double sx, double sy) const noexcept;
    constexpr RectF scaledAt(const Vec2& pos, const Vec2& s) const noexcept;
    constexpr RectF scaledAt(double px, double py, double s) const noexcept;
    constexpr RectF scaledAt(double px, double py, double sx, double sy) const noexcept;
    constexpr RectF scaledAt(double px, double py, const Vec2& s) const noexcept;

    // Shapes made from the rectangle, with its fields widened to double
    // (framework/math/rect_shapes.cpp; include the result's header to use them). The edges run
    // clockwise on screen, each from the end of the previous one; the quads list the corners
    // top-left, top-right, bottom-right, bottom-left.
    Line top() const noexcept;
    Line right() const noexcept;
    Line bottom() const noexcept;
    Line left() const noexcept;
    Quad shearedX(double s) const noexcept;
    Quad shearedY(double s) const noexcept;
    // About the centre / about a point, clockwise on screen for a positive angle.
    Quad rotated(double angle) const noexcept;
    Quad rotatedAt(const Vec2& pos, double angle) const noexcept;
    Quad rotatedAt(double px, double py, double angle) const noexcept;
    RoundRect rounded(double r) const noexcept;
    // As RectF::rounded with four radii.
    Polygon rounded(double tl, double tr, double br, double bl) const;
    // As RectF::asPolygon.
    Polygon asPolygon() const;

    // Drawing through the engine's 2D renderer: one primitive per call, colours as Float4, the
    // rectangle as single-precision edges. The renderer grows a frame outward from the edges it is
    // given, so the inner thickness lies inside this rectangle and the outer thickness outside.
    // The cursor over the shape; a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    const Rect& draw(const ColorF& color = Palette::White) const;
    // Corner colours top-left, top-right, bottom-right, bottom-left.
    const Rect& draw(const ColorF (&colors)[4]) const;
    // Half of the thickness on each side of the edge.
    const Rect& drawFrame(double thickness = 1.0, const ColorF& color = Palette::White) const;
    const Rect& drawFrame(double innerThickness, double outerThickness, const ColorF& color = Palette::White) const;
    const Rect& drawFrame(double thickness, const ColorF& innerColor, const ColorF& outerColor) const;
    const Rect& drawFrame(double innerThickness, double outerThickness, const ColorF& innerColor,
                          const ColorF& outerColor) const;
    // A soft drop shadow: the shape moved by offset, grown by spread and blurred over blurRadius,
    // drawn as one mesh over the renderer's box-shadow texture (shadow.cpp). Nothing for a
    // negative blurRadius.
    const Rect& drawShadow(const Vec2& offset, double blurRadius, double spread = 0.0,
                          const ColorF& color = ColorF(0.0, 0.5)) const;

    // Image painters, clipped to the image. overwrite stores all four channels; paint blends r, g
    // and b by the colour's alpha and keeps the pixel's alpha. The frames cover four bands that do
    // not overlap, innerThickness inside the edge and outerThickness outside; a rectangle with
    // w <= 0 or h <= 0 has no frame.
    const Rect& overwrite(Image& image, const Color& color) const;
    const Rect& paint(Image& image, const Color& color) const;
    const Rect& overwriteFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color) const;
    const Rect& paintFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color) const;

    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }
    // hvn::Contains of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool contains(const Shape& other) const noexcept {
        return Contains(*this, other);
    }

    friend constexpr bool operator==(const Rect&, const Rect&) noexcept = default;

private:
    constexpr int32 rightX() const noexcept { return detail::WrapAdd(x, w); }
    constexpr int32 bottomY() const noexcept { return detail::WrapAdd(y, h); }
};

// ---------------------------------------------------------------------------------------------
struct RectF {
    using value_type = double;

    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    constexpr RectF() noexcept = default;
    explicit constexpr RectF(double size) noexcept : RectF(0, 0, size, size) {}
    constexpr RectF(double w_, double h_) noexcept : RectF(0, 0, w_, h_) {}
    explicit constexpr RectF(const Vec2& size) noexcept : RectF(0, 0, size.x, size.y) {}
    constexpr RectF(double x_, double y_, double size) noexcept : RectF(x_, y_, size, size) {}
    constexpr RectF(double x_, double y_, double w_, double h_) noexcept : x(x_), y(y_), w(w_), h(h_) {}
    constexpr RectF(double x_, double y_, const Vec2& size) noexcept : RectF(x_, y_, size.x, size.y) {}
    constexpr RectF(const Vec2& pos, double size) noexcept : RectF(pos.x, pos.y, size, size) {}
    constexpr RectF(const Vec2& pos, double w_, double h_) noexcept : RectF(pos.x, pos.y, w_, h_) {}
    constexpr RectF(const Vec2& pos, const Vec2& size) noexcept : RectF(pos.x, pos.y, size.x, size.y) {}
    constexpr RectF(const Rect& r) noexcept : RectF(r.x, r.y, r.w, r.h) {}

    // (x, y) and (w, h) as vectors; written through setPos and setSize.
    constexpr Vec2 pos() const noexcept { return {x, y}; }
    constexpr Vec2 size() const noexcept { return {w, h}; }

    // The region's texture stretched over the rectangle (defined with the textures).
    TexturedQuad operator()(const TextureRegion& region) const;

    // Takes every argument list of the constructors.
    template <class... Args>
    constexpr RectF& set(Args... args) noexcept {
        return *this = RectF(args...);
    }
    constexpr RectF& set(const RectF& rect) noexcept { return *this = rect; }
    constexpr RectF& setPos(double x_, double y_) noexcept {
        x = x_;
        y = y_;
        return *this;
    }
    constexpr RectF& setPos(const Vec2& pos) noexcept { return setPos(pos.x, pos.y); }
    constexpr RectF& setSize(double w_, double h_) noexcept {
        w = w_;
        h = h_;
        return *this;
    }
    constexpr RectF& setSize(const Vec2& size) noexcept { return setSize(size.x, size.y); }
    constexpr RectF& setCenter(double cx, double cy) noexcept { return setPos(cx - w * 0.5, cy - h * 0.5); }
    constexpr RectF& setCenter(const Vec2& center) noexcept { return setCenter(center.x, center.y); }

    constexpr RectF& moveBy(double dx, double dy) noexcept { return setPos(x + dx, y + dy); }
    constexpr RectF& moveBy(const Vec2& delta) noexcept { return moveBy(delta.x, delta.y); }
    constexpr RectF movedBy(double dx, double dy) const noexcept { return RectF(*this).moveBy(dx, dy); }
    constexpr RectF movedBy(const Vec2& delta) const noexcept { return movedBy(delta.x, delta.y); }

    constexpr Vec2 tl() const noexcept { return {x, y}; }
    constexpr Vec2 tr() const noexcept { return {x + w, y}; }
    constexpr Vec2 br() const noexcept { return {x + w, y + h}; }
    constexpr Vec2 bl() const noexcept { return {x, y + h}; }
    constexpr Vec2 center() const noexcept { return {x + w * 0.5, y + h * 0.5}; }
    constexpr Vec2 topCenter() const noexcept { return {x + w * 0.5, y}; }
    constexpr Vec2 bottomCenter() const noexcept { return {x + w * 0.5, y + h}; }
    constexpr Vec2 leftCenter() const noexcept { return {x, y + h * 0.5}; }
    constexpr Vec2 rightCenter() const noexcept { return {x + w, y + h * 0.5}; }

    constexpr double area() const noexcept { return w * h; }
    constexpr double perimeter() const noexcept { return (w + h) * 2; }

    constexpr RectF stretched(double s) const noexcept { return stretched(s, s); }
    constexpr RectF stretched(double sx, double sy) const noexcept { return {x - sx, y - sy, w + sx * 2, h + sy * 2}; }
    constexpr RectF stretched(const Vec2& s) const noexcept { return stretched(s.x, s.y); }
    constexpr RectF stretched(double top, double right, double bottom, double left) const noexcept {
        return {x - left, y - top, w + left + right, h + top + bottom};
    }

    constexpr RectF scaled(double s) const noexcept { return scaled(s, s); }
    constexpr RectF scaled(double sx, double sy) const noexcept {
        const double nw = w * sx;
        const double nh = h * sy;
        return {x + w * 0.5 - nw * 0.5, y + h * 0.5 - nh * 0.5, nw, nh};
    }
    constexpr RectF scaled(const Vec2& s) const noexcept { return scaled(s.x, s.y); }
    constexpr RectF scaledAt(double px, double py, double sx, double sy) const noexcept {
        return {px + (x - px) * sx, py + (y - py) * sy, w * sx, h * sy};
    }
    constexpr RectF scaledAt(double px, double py, double s) const noexcept { return scaledAt(px, py, s, s); }
    constexpr RectF scaledAt(double px, double py, const Vec2& s) const noexcept { return scaledAt(px, py, s.x, s.y); }
    constexpr RectF scaledAt(const Vec2& pos, double s) const noexcept { return scaledAt(pos.x, pos.y, s, s); }
    constexpr RectF scaledAt(const Vec2& pos, double sx, double sy) const noexcept {
        return scaledAt(pos.x, pos.y, sx, sy);
    }
    constexpr RectF scaledAt(const Vec2& pos, const Vec2& s) const noexcept { return scaledAt(pos.x, pos.y, s.x, s.y); }

    // Shapes made from the rectangle, as for Rect.
    Line top() const noexcept;
    Line right() const noexcept;
    Line bottom() const noexcept;
    Line left() const noexcept;
    // (x + s, y), (x + w + s, y), (x + w - s, y + h), (x - s, y + h).
    Quad shearedX(double s) const noexcept;
    // (x, y - s), (x + w, y + s), (x + w, y + h + s), (x, y + h - s).
    Quad shearedY(double s) const noexcept;
    Quad rotated(double angle) const noexcept;
    Quad rotatedAt(const Vec2& pos, double angle) const noexcept;
    Quad rotatedAt(double px, double py, double angle) const noexcept;
    RoundRect rounded(double r) const noexcept;
    // The rectangle with four independently rounded corners (radii below 0 count as 0, radii too
    // large scaled down together), point counts at the renderer's current scale.
    Polygon rounded(double tl, double tr, double br, double bl) const;
    // The corners top-left, top-right, bottom-right, bottom-left with the triangles (0, 1, 3) and
    // (3, 1, 2), and this rectangle as bounding rectangle.
    Polygon asPolygon() const;

    // Drawing as for Rect; RectF has no two-colour frame.
    // The cursor over the shape; a mouse button went down / is held / went up over it.
    HVN_SHAPE_MOUSE_MEMBERS

    const RectF& draw(const ColorF& color = Palette::White) const;
    const RectF& draw(const ColorF (&colors)[4]) const;
    const RectF& drawFrame(double thickness = 1.0, const ColorF& color = Palette::White) const;
    const RectF& drawFrame(double innerThickness, double outerThickness, const ColorF& color = Palette::White) const;
    // A soft drop shadow: the shape moved by offset, grown by spread and blurred over blurRadius,
    // drawn as one mesh over the renderer's box-shadow texture (shadow.cpp). Nothing for a
    // negative blurRadius.
    const RectF& drawShadow(const Vec2& offset, double blurRadius, double spread = 0.0,
                          const ColorF& color = ColorF(0.0, 0.5)) const;

    // The painters of Rect, on the rectangle with each field truncated toward zero.
    const RectF& overwrite(Image& image, const Color& color) const;
    const RectF& paint(Image& image, const Color& color) const;
    const RectF& overwriteFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color) const;
    const RectF& paintFrame(Image& image, int32 innerThickness, int32 outerThickness, const Color& color) const;

    // Compares x, y, w, h with ==, so a NaN field makes rectangles unequal.
    // hvn::Intersect of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool intersects(const Shape& other) const noexcept {
        return Intersect(*this, other);
    }
    // hvn::Contains of (this, other) (framework/math/intersect.hpp).
    template <class Shape>
    bool contains(const Shape& other) const noexcept {
        return Contains(*this, other);
    }

    friend constexpr bool operator==(const RectF&, const RectF&) noexcept = default;
};

// ---------------------------------------------------------------------------------------------
// Definitions that need both rectangle types.

constexpr Rect::Rect(const RectF& r) noexcept
    : x(detail::TruncToInt32(r.x)), y(detail::TruncToInt32(r.y)), w(detail::TruncToInt32(r.w)),
      h(detail::TruncToInt32(r.h)) {}

constexpr RectF Rect::scaled(double s) const noexcept { return RectF(*this).scaled(s); }
constexpr RectF Rect::scaled(double sx, double sy) const noexcept { return RectF(*this).scaled(sx, sy); }
constexpr RectF Rect::scaled(const Vec2& s) const noexcept { return RectF(*this).scaled(s); }
constexpr RectF Rect::scaledAt(const Vec2& pos, double s) const noexcept { return RectF(*this).scaledAt(pos, s); }
constexpr RectF Rect::scaledAt(const Vec2& pos, double sx, double sy) const noexcept {
    return RectF(*this).scaledAt(pos, sx, sy);
}
constexpr RectF Rect::scaledAt(const Vec2& pos, const Vec2& s) const noexcept { return RectF(*this).scaledAt(pos, s); }
constexpr RectF Rect::scaledAt(double px, double py, double s) const noexcept {
    return RectF(*this).scaledAt(px, py, s);
}
constexpr RectF Rect::scaledAt(double px, double py, double sx, double sy) const noexcept {
    return RectF(*this).scaledAt(px, py, sx, sy);
}
constexpr RectF Rect::scaledAt(double px, double py, const Vec2& s) const noexcept {
    return RectF(*this).scaledAt(px, py, s);
}

// Vector2D::clamp: per axis, below lo = rect.x becomes lo, else above hi = rect.x + rect.w becomes
// hi. lo and hi are converted to T after the sum is taken in double. With a negative width, a
// coordinate not below lo therefore becomes hi.
template <class T>
constexpr Vector2D<T>& Vector2D<T>::clamp(const RectF& rect) noexcept {
    const auto clampAxis = [](T v, double lo_, double hi_) {
        const T lo = static_cast<T>(lo_);
        const T hi = static_cast<T>(hi_);
        return v < lo ? lo : v > hi ? hi : v;
    };
    x = clampAxis(x, rect.x, rect.x + rect.w);
    y = clampAxis(y, rect.y, rect.y + rect.h);
    return *this;
}

// Text forms: "(x, y, w, h)"; a RectF like a Vec4 with the FormatData's decimal places.
void Formatter(FormatData& data, const Rect& value);
void Formatter(FormatData& data, const RectF& value);

} // namespace hvn
