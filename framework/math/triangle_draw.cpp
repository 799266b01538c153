/*
 * Sends triangles to the 2D renderer, filled ones as a single primitive and frames as a closed
 * line string of three points. Both frame overloads meet in drawOutline, which takes the outline
 * to trace separately from the triangle it is called on.
 */
#include "framework/math/shape_draw.hpp"
#include "framework/math/triangle.hpp"

namespace hvn {

const Triangle& Triangle::draw(const ColorF& color) const {
    const Float2 points[3] = {Float2(p0), Float2(p1), Float2(p2)};
    detail::Renderer2D().addTriangle(points, color.toFloat4());
    return *this;
}

const Triangle& Triangle::draw(const ColorF& c0, const ColorF& c1, const ColorF& c2) const {
    const Float2 points[3] = {Float2(p0), Float2(p1), Float2(p2)};
    const Float4 colors[3] = {c0.toFloat4(), c1.toFloat4(), c2.toFloat4()};
    detail::Renderer2D().addTriangle(points, colors);
    return *this;
}

const Triangle& Triangle::drawFrame(double thickness, const ColorF& color) const {
    return drawOutline(*this, thickness, false, color);
}

// With 2 inside and 6 outside, the corners move out by 2 and the band is 8 wide, so it runs from 2
// - 4 = -2 to 2 + 4 = 6 about the original edge.
const Triangle& Triangle::drawFrame(double innerThickness, double outerThickness, const ColorF& color) const {
    // The renderer centres the band on the points: move them out by half the difference so that
    // the band reaches innerThickness inside and outerThickness outside.
    return drawOutline(stretched((outerThickness - innerThickness) * 0.5), innerThickness + outerThickness,
                       outerThickness == 0, color);
}

// The outline may be a temporary, as the stretched one is, so the reference returned for chaining
// is to this triangle and never to the outline.
const Triangle& Triangle::drawOutline(const Triangle& outline, double thickness, bool inner,
                                      const ColorF& color) const {
    const auto points = outline.corners();
    detail::AddLineString(LineStyle::Default, points.data(), points.size(), thickness, inner, color, true);
    return *this;
}

} // namespace hvn
