/*
 * Translates circle and ellipse draw calls into single primitives for the 2D renderer. Geometry is
 * worked out in double and narrowed to float only as it is handed over, and colours go across as
 * four floats. The simpler fill and frame overloads forward to the fuller ones, while pies and
 * arcs call the renderer directly in both their one-colour and two-colour forms. Each call returns
 * the shape itself, so calls can be chained.
 */
#include "framework/math/ellipse.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
namespace {

float F(double v) { return static_cast<float>(v); }

} // namespace

// The same colour at the centre and the rim gives a flat fill.
const Circle& Circle::draw(const ColorF& color) const { return draw(color, color); }

const Circle& Circle::draw(const ColorF& innerColor, const ColorF& outerColor) const {
    detail::Renderer2D().addCircle(Float2(center()), F(r), innerColor.toFloat4(), outerColor.toFloat4());
    return *this;
}

// With r = 10 and thickness 4, each side gets 2, so the band runs from radius 8 to 12.
const Circle& Circle::drawFrame(double thickness, const ColorF& color) const {
    return drawFrame(thickness * 0.5, thickness * 0.5, color, color);
}

const Circle& Circle::drawFrame(double thickness, const ColorF& innerColor, const ColorF& outerColor) const {
    return drawFrame(thickness * 0.5, thickness * 0.5, innerColor, outerColor);
}

const Circle& Circle::drawFrame(double innerThickness, double outerThickness, const ColorF& color) const {
    return drawFrame(innerThickness, outerThickness, color, color);
}

const Circle& Circle::drawFrame(double innerThickness, double outerThickness, const ColorF& innerColor,
                                const ColorF& outerColor) const {
    // The renderer takes the band's inner radius and full width: r = 10 with 1 inside and 3
    // outside becomes radius 9 and thickness 4, ending at 13. An inner thickness above r gives a
    // negative radius, which is passed on unchanged.
    detail::Renderer2D().addCircleFrame(Float2(center()), F(r - innerThickness), F(innerThickness + outerThickness),
                                        innerColor.toFloat4(), outerColor.toFloat4());
    return *this;
}

const Circle& Circle::drawPie(double startAngle, double angle, const ColorF& color) const {
    detail::Renderer2D().addCirclePie(Float2(center()), F(r), F(startAngle), F(angle), color.toFloat4());
    return *this;
}

const Circle& Circle::drawPie(double startAngle, double angle, const ColorF& innerColor,
                              const ColorF& outerColor) const {
    detail::Renderer2D().addCirclePie(Float2(center()), F(r), F(startAngle), F(angle), innerColor.toFloat4(),
                                      outerColor.toFloat4());
    return *this;
}

const Circle& Circle::drawArc(double startAngle, double angle, double innerThickness, double outerThickness,
                              const ColorF& color) const {
    // The default thicknesses, 1 inside and 0 outside, put the whole arc within the rim: r = 10
    // becomes inner radius 9 and thickness 1.
    detail::Renderer2D().addCircleArc(Float2(center()), F(r - innerThickness), F(startAngle), F(angle),
                                      F(innerThickness + outerThickness), color.toFloat4());
    return *this;
}

const Circle& Circle::drawArc(double startAngle, double angle, double innerThickness, double outerThickness,
                              const ColorF& innerColor, const ColorF& outerColor) const {
    // The band is computed as in the one-colour form, so both cover the same area for equal
    // arguments.
    detail::Renderer2D().addCircleArc(Float2(center()), F(r - innerThickness), F(startAngle), F(angle),
                                      F(innerThickness + outerThickness), innerColor.toFloat4(),
                                      outerColor.toFloat4());
    return *this;
}

const Ellipse& Ellipse::draw(const ColorF& color) const { return draw(color, color); }

const Ellipse& Ellipse::draw(const ColorF& innerColor, const ColorF& outerColor) const {
    detail::Renderer2D().addEllipse(Float2(center()), F(a), F(b), innerColor.toFloat4(), outerColor.toFloat4());
    return *this;
}

const Ellipse& Ellipse::drawFrame(double innerThickness, double outerThickness, const ColorF& color) const {
    const Float4 c = color.toFloat4();
    // Both semi-axes shrink by the same inner thickness: a = 20 and b = 10 with 2 inside and 1
    // outside become 18 and 8 with thickness 3. The one converted colour serves as both inner and
    // outer colour.
    detail::Renderer2D().addEllipseFrame(Float2(center()), F(a - innerThickness), F(b - innerThickness),
                                         F(innerThickness + outerThickness), c, c);
    return *this;
}

} // namespace hvn
