/*
 * Draws filled rectangles and frames, handing one primitive per call to the 2D renderer. The
 * members of Rect and RectF forward to the same helpers, which take a RectF, so both types follow
 * one path. Sizes are worked out in double and narrowed to float last. Every member returns *this,
 * so calls can be chained.
 */
#include "framework/core/values/rect.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
namespace {

// The edges of the rectangle moved inward by d on every side. A Rect arrives widened to double,
// so x + w cannot overflow.
FloatRect Deflated(const RectF& r, double d) {
    // The result holds edges, not a size: x = 10, w = 100 and d = 2 give left 12 and right 108. A
    // d above half the width puts the left edge past the right one.
    return {static_cast<float>(r.x + d), static_cast<float>(r.y + d), static_cast<float>(r.x + r.w - d),
            static_cast<float>(r.y + r.h - d)};
}

// A distance of 0 only converts the rectangle to its float edges.
void DrawFilled(const RectF& r, const ColorF& color) { detail::Renderer2D().addRect(Deflated(r, 0), color.toFloat4()); }

void DrawFilled(const RectF& r, const ColorF (&colors)[4]) {
    const Float4 corners[4] = {colors[0].toFloat4(), colors[1].toFloat4(), colors[2].toFloat4(),
                               colors[3].toFloat4()};
    detail::Renderer2D().addRect(Deflated(r, 0), corners);
}

// The renderer gets the inner edge of the band and its full thickness. With inner 2 and outer 3
// the rectangle shrinks by 2 and the band is 5 thick, so it ends 3 outside.
void DrawFrame(const RectF& r, double inner, double outer, const ColorF& color) {
    detail::Renderer2D().addRectFrame(Deflated(r, inner), static_cast<float>(inner + outer), color.toFloat4());
}

void DrawFrame(const RectF& r, double inner, double outer, const ColorF& innerColor, const ColorF& outerColor) {
    detail::Renderer2D().addRectFrame(Deflated(r, inner), static_cast<float>(inner + outer), innerColor.toFloat4(),
                            outerColor.toFloat4());
}

} // namespace

const Rect& Rect::draw(const ColorF& color) const {
    DrawFilled(*this, color);
    return *this;
}

const Rect& Rect::draw(const ColorF (&colors)[4]) const {
    DrawFilled(*this, colors);
    return *this;
}

const Rect& Rect::drawFrame(double thickness, const ColorF& color) const {
    // A single thickness is centred on the edge: 4 becomes 2 inside and 2 outside.
    return drawFrame(thickness * 0.5, thickness * 0.5, color);
}

const Rect& Rect::drawFrame(double innerThickness, double outerThickness, const ColorF& color) const {
    DrawFrame(*this, innerThickness, outerThickness, color);
    return *this;
}

const Rect& Rect::drawFrame(double thickness, const ColorF& innerColor, const ColorF& outerColor) const {
    // Split in half as in the one-colour form, but passed straight to the helper.
    DrawFrame(*this, thickness * 0.5, thickness * 0.5, innerColor, outerColor);
    return *this;
}

const Rect& Rect::drawFrame(double innerThickness, double outerThickness, const ColorF& innerColor,
                            const ColorF& outerColor) const {
    DrawFrame(*this, innerThickness, outerThickness, innerColor, outerColor);
    return *this;
}

const RectF& RectF::draw(const ColorF& color) const {
    DrawFilled(*this, color);
    return *this;
}

const RectF& RectF::draw(const ColorF (&colors)[4]) const {
    DrawFilled(*this, colors);
    return *this;
}

const RectF& RectF::drawFrame(double thickness, const ColorF& color) const {
    return drawFrame(thickness * 0.5, thickness * 0.5, color);
}

const RectF& RectF::drawFrame(double innerThickness, double outerThickness, const ColorF& color) const {
    DrawFrame(*this, innerThickness, outerThickness, color);
    return *this;
}

} // namespace hvn
