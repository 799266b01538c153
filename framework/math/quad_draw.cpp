#include "framework/math/quad.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {

const Quad& Quad::draw(const ColorF& color) const {
    const Float2 points[4] = {Float2(p0), Float2(p1), Float2(p2), Float2(p3)};
    detail::Renderer2D().addQuad(points, color.toFloat4());
    return *this;
}

const Quad& Quad::draw(const ColorF& c0, const ColorF& c1, const ColorF& c2, const ColorF& c3) const {
    const Float2 points[4] = {Float2(p0), Float2(p1), Float2(p2), Float2(p3)};
    const Float4 colors[4] = {c0.toFloat4(), c1.toFloat4(), c2.toFloat4(), c3.toFloat4()};
    detail::Renderer2D().addQuad(points, colors);
    return *this;
}

const Quad& Quad::drawFrame(double thickness, const ColorF& color) const {
    return drawOutline(*this, thickness, false, color);
}

const Quad& Quad::drawFrame(double innerThickness, double outerThickness, const ColorF& color) const {
    // The renderer centres the band on the points: move them out by half the difference so that
    // the band reaches innerThickness inside and outerThickness outside.
    return drawOutline(stretched((outerThickness - innerThickness) * 0.5), innerThickness + outerThickness,
                       outerThickness == 0, color);
}

const Quad& Quad::drawOutline(const Quad& outline, double thickness, bool inner, const ColorF& color) const {
    const auto points = outline.corners();
    detail::AddLineString(LineStyle::Default, points.data(), points.size(), thickness, inner, color, true);
    return *this;
}

} // namespace hvn
