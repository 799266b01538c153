/*
 * Draws a polyline, or a smooth curve through its points, as one connected line. Overloads without
 * a style or thickness pass LineStyle::Default or 1 on to the fullest one, which calls Add with
 * the closed flag. The curve is sampled anew on each call and not kept, so a caller that draws the
 * same one often can store the result of catmullRom and draw that.
 */
#include "framework/math/line_string.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
namespace {

void Add(const LineString& points, const LineStyle& style, double thickness, const ColorF& color, bool closed) {
    detail::AddLineString(style, points.data(), points.size(), thickness, false, color, closed);
}

} // namespace

const LineString& LineString::draw(const ColorF& color) const { return draw(LineStyle::Default, 1.0, color); }

const LineString& LineString::draw(double thickness, const ColorF& color) const {
    return draw(LineStyle::Default, thickness, color);
}

const LineString& LineString::draw(const LineStyle& style, double thickness, const ColorF& color) const {
    Add(*this, style, thickness, color, false);
    return *this;
}

const LineString& LineString::drawClosed(const ColorF& color) const {
    return drawClosed(LineStyle::Default, 1.0, color);
}

const LineString& LineString::drawClosed(double thickness, const ColorF& color) const {
    return drawClosed(LineStyle::Default, thickness, color);
}

const LineString& LineString::drawClosed(const LineStyle& style, double thickness, const ColorF& color) const {
    Add(*this, style, thickness, color, true);
    return *this;
}

void LineString::drawCatmullRom(const ColorF& color, int32 interpolation) const {
    drawCatmullRom(LineStyle::Default, 1.0, color, interpolation);
}

void LineString::drawCatmullRom(double thickness, const ColorF& color, int32 interpolation) const {
    drawCatmullRom(LineStyle::Default, thickness, color, interpolation);
}

void LineString::drawCatmullRom(const LineStyle& style, double thickness, const ColorF& color,
                                int32 interpolation) const {
    // Without this test catmullRom would return a copy of the 0 or 1 points and that would be
    // passed on.
    if (size() < 2) return;
    // The temporary curve lives until the end of this statement, so the pointer Add takes from it
    // stays valid throughout the call.
    Add(catmullRom(interpolation), style, thickness, color, false);
}

void LineString::drawCatmullRomClosed(const ColorF& color, int32 interpolation) const {
    drawCatmullRomClosed(LineStyle::Default, 1.0, color, interpolation);
}

void LineString::drawCatmullRomClosed(double thickness, const ColorF& color, int32 interpolation) const {
    drawCatmullRomClosed(LineStyle::Default, thickness, color, interpolation);
}

void LineString::drawCatmullRomClosed(const LineStyle& style, double thickness, const ColorF& color,
                                      int32 interpolation) const {
    if (size() < 2) return;
    // The sampled curve already ends on its first point: 3 points at interpolation 24 give 73
    // samples, the last equal to the first.
    Add(catmullRomClosed(interpolation), style, thickness, color, true);
}

} // namespace hvn
