// The lines, quads and rounded rectangles made from rectangles.
#include <cmath>

#include "framework/math/corner_geometry.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"

namespace hvn {

// The four edges run one way round the rectangle, so each begins at the corner where the one
// before it ends.
Line RectF::top() const noexcept { return {tl(), tr()}; }
Line RectF::right() const noexcept { return {tr(), br()}; }
Line RectF::bottom() const noexcept { return {br(), bl()}; }
Line RectF::left() const noexcept { return {bl(), tl()}; }

// The top edge moves right by s and the bottom edge left by s, so the centre stays put. With x =
// 0, w = 10 and s = 2 the top spans 2 to 12 and the bottom -2 to 8.
Quad RectF::shearedX(double s) const noexcept {
    return {x + s, y, x + w + s, y, x + w - s, y + h, x - s, y + h};
}

// The left edge moves up by s and the right edge down by s, again about a fixed centre.
Quad RectF::shearedY(double s) const noexcept {
    return {x, y - s, x + w, y + s, x + w, y + h + s, x, y + h - s};
}

Quad RectF::rotated(double angle) const noexcept { return rotatedAt(center(), angle); }

Quad RectF::rotatedAt(const Vec2& pos, double angle) const noexcept {
    // The angle is in radians. One sine and cosine serve all four corners, which keep the order
    // tl, tr, br, bl.
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    return {detail::RotatedAbout(tl(), pos, s, c), detail::RotatedAbout(tr(), pos, s, c),
            detail::RotatedAbout(br(), pos, s, c), detail::RotatedAbout(bl(), pos, s, c)};
}

Quad RectF::rotatedAt(double px, double py, double angle) const noexcept { return rotatedAt(Vec2(px, py), angle); }

RoundRect RectF::rounded(double r) const noexcept { return {*this, r}; }

// The Rect forms convert to RectF and forward, so both types share one set of formulas.
Line Rect::top() const noexcept { return RectF(*this).top(); }
Line Rect::right() const noexcept { return RectF(*this).right(); }
Line Rect::bottom() const noexcept { return RectF(*this).bottom(); }
Line Rect::left() const noexcept { return RectF(*this).left(); }
Quad Rect::shearedX(double s) const noexcept { return RectF(*this).shearedX(s); }
Quad Rect::shearedY(double s) const noexcept { return RectF(*this).shearedY(s); }
Quad Rect::rotated(double angle) const noexcept { return RectF(*this).rotated(angle); }
Quad Rect::rotatedAt(const Vec2& pos, double angle) const noexcept { return RectF(*this).rotatedAt(pos, angle); }
Quad Rect::rotatedAt(double px, double py, double angle) const noexcept {
    return RectF(*this).rotatedAt(px, py, angle);
}
RoundRect Rect::rounded(double r) const noexcept { return RectF(*this).rounded(r); }

} // namespace hvn
