/*
 * Rotates, stretches, measures and prints quads. The const methods build a new Quad or a number
 * from the four corners and leave the original as it is.
 */
#include "framework/math/quad.hpp"

#include <cmath>

#include "framework/math/corner_geometry.hpp"
#include "framework/math/tuple_text.hpp"

namespace hvn {
namespace {

double TriangleArea(const Vec2& a, const Vec2& b, const Vec2& c) noexcept { return std::abs((b - a).cross(c - a)) * 0.5; }

} // namespace

Quad Quad::rotatedAt(const Vec2& pos, double angle) const noexcept {
    // Sine and cosine are computed once and shared by all four corners.
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    return {detail::RotatedAbout(p0, pos, s, c), detail::RotatedAbout(p1, pos, s, c),
            detail::RotatedAbout(p2, pos, s, c), detail::RotatedAbout(p3, pos, s, c)};
}

Quad Quad::stretched(double size) const noexcept {
    const auto q = detail::StretchedCorners(corners(), size);
    return {q[0], q[1], q[2], q[3]};
}

// Cuts along the diagonal p0-p2. Both parts count as positive, so the sum is the enclosed area
// only if that diagonal runs inside the quad.
double Quad::area() const noexcept { return TriangleArea(p0, p1, p2) + TriangleArea(p2, p3, p0); }

double Quad::perimeter() const noexcept {
    return p0.distanceFrom(p1) + p1.distanceFrom(p2) + p2.distanceFrom(p3) + p3.distanceFrom(p0);
}

void Formatter(FormatData& data, const Quad& value) {
    const Vec2 points[4] = {value.p0, value.p1, value.p2, value.p3};
    detail::AppendVec2Tuple(data, points, 4, data.decimalPlaces);
}

} // namespace hvn
