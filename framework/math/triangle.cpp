/*
 * Builds equilateral triangles, measures and transforms them, and writes them as text. Turning and
 * stretching return new triangles through the shared corner helpers and leave the original as it
 * was.
 */
#include "framework/math/triangle.hpp"

#include <cmath>
#include <stdexcept>

#include "framework/math/corner_geometry.hpp"
#include "framework/math/tuple_text.hpp"

namespace hvn {

Triangle::Triangle(double sides, double angle) noexcept {
    // The circumradius is the side over the square root of 3, so a side of 2 gives about 1.155.
    const double R = sides * 0.5773502691896257;
    const double turns[3] = {angle, angle + 2.0943951023931957, angle + 4.188790204786391};
    // With y pointing down, sine and negated cosine start at the top and turn clockwise: angle 0
    // gives (0, -R), then the lower right corner.
    for (uint32 k = 0; k < 3; ++k) p(k) = {std::sin(turns[k]) * R, -std::cos(turns[k]) * R};
}

Line Triangle::side(uint32 i) const {
    switch (i) {
    case 0: return {p0, p1};
    case 1: return {p1, p2};
    case 2: return {p2, p0};
    default: throw std::out_of_range("Triangle::side() index out of range");
    }
}

double Triangle::area() const noexcept {
    // Half the cross product of two edges; the absolute value makes the winding irrelevant.
    // Corners (0, 0), (4, 0), (0, 3) give 12 * 0.5 = 6.
    return std::abs((p0.x - p2.x) * (p1.y - p0.y) - (p0.x - p1.x) * (p2.y - p0.y)) * 0.5;
}

double Triangle::perimeter() const noexcept { return p0.distanceFrom(p1) + p1.distanceFrom(p2) + p2.distanceFrom(p0); }

Triangle Triangle::rotatedAt(const Vec2& center, double angle) const noexcept {
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    return {detail::RotatedAbout(p0, center, s, c), detail::RotatedAbout(p1, center, s, c),
            detail::RotatedAbout(p2, center, s, c)};
}

Triangle Triangle::stretched(double size) const noexcept {
    const auto q = detail::StretchedCorners(corners(), size);
    return {q[0], q[1], q[2]};
}

void Formatter(FormatData& data, const Triangle& value) {
    const Vec2 points[3] = {value.p0, value.p1, value.p2};
    detail::AppendVec2Tuple(data, points, 3, data.decimalPlaces);
}

} // namespace hvn
