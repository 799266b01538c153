#include "framework/math/round_rect_outline.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {

const RoundRect& RoundRect::draw(const ColorF& color) const {
    const FloatRect edges{static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + w),
                          static_cast<float>(y + h)};
    detail::Renderer2D().addRoundRect(edges, static_cast<float>(w), static_cast<float>(h), static_cast<float>(r),
                                      color.toFloat4());
    return *this;
}

const RoundRect& RoundRect::drawFrame(double thickness, const ColorF& color) const {
    return drawFrame(thickness * 0.5, thickness * 0.5, color);
}

const RoundRect& RoundRect::drawFrame(double innerThickness, double outerThickness, const ColorF& color) const {
    if (w == 0 && h == 0) return *this;
    // The renderer centres the band on the points: grow the outline by half the difference so that
    // the band reaches innerThickness inside and outerThickness outside.
    const Array<Vec2> points = detail::RoundRectOutline(*this, (outerThickness - innerThickness) * 0.5);
    detail::AddLineString(LineStyle::Default, points.data(), points.size(), innerThickness + outerThickness, false,
                          color, true);
    return *this;
}

} // namespace hvn
