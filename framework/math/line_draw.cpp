/*
 * Sends a segment to the 2D renderer as one line with a colour for each end. The shorter overloads
 * fill in the default style, thickness 1 or a repeated colour and end in the draw that takes
 * everything. The arrow goes through a temporary Shape2D instead. Each call returns the segment
 * itself, so calls can be chained.
 */
#include "framework/math/line.hpp"
#include "framework/math/shape2d.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
const Line& Line::draw(const ColorF& color) const { return draw(LineStyle::Default, 1.0, color, color); }

const Line& Line::draw(const ColorF& colorBegin, const ColorF& colorEnd) const {
    return draw(LineStyle::Default, 1.0, colorBegin, colorEnd);
}

const Line& Line::draw(double thickness, const ColorF& color) const {
    return draw(LineStyle::Default, thickness, color, color);
}

const Line& Line::draw(double thickness, const ColorF& colorBegin, const ColorF& colorEnd) const {
    return draw(LineStyle::Default, thickness, colorBegin, colorEnd);
}

const Line& Line::draw(const LineStyle& style, double thickness, const ColorF& color) const {
    return draw(style, thickness, color, color);
}

const Line& Line::draw(const LineStyle& style, double thickness, const ColorF& colorBegin,
                       const ColorF& colorEnd) const {
    const Float4 colors[2] = {colorBegin.toFloat4(), colorEnd.toFloat4()};
    // Thickness narrows from double to float here; colors is a local array, valid only until this
    // function returns.
    detail::Renderer2D().addLine(style, Float2(begin), Float2(end), static_cast<float>(thickness), colors);
    return *this;
}

} // namespace hvn

namespace hvn {

const Line& Line::drawArrow(double width, const Vec2& headSize, const ColorF& color) const {
    Shape2D::Arrow(*this, width, headSize).draw(color);
    return *this;
}

} // namespace hvn
