// The shapes' conversions to polygons: ready-made triangles, so nothing is triangulated again.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/math/ear_clipping.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/polygon_detail.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/round_rect_outline.hpp"
#include "framework/math/corner_radii_outline.hpp"

namespace hvn {
namespace {

// Triangles (0, j - 1, j) for j = 2 .. n - 1.
Array<uint16> Fan(std::size_t n) {
    Array<uint16> indices;
    if (n < 3) return indices;
    indices.reserve(3 * (n - 2));
    for (std::size_t j = 2; j < n; ++j) {
        indices.push_back(0);
        indices.push_back(static_cast<uint16>(j - 1));
        indices.push_back(static_cast<uint16>(j));
    }
    return indices;
}

// n = max(quality, 3) points clockwise on screen; the bounding rectangle's top is given, its
// height reaches the lowest vertex, as the polygons of circles and ellipses have it.
template <class PointAt>
Polygon RoundPolygon(uint32 quality, double top, PointAt pointAt) {
    // More points than 16-bit indices address would give no triangles at all.
    const uint32 n = std::clamp<uint32>(quality, 3, static_cast<uint32>(detail::MaxTriangulatedVertices));
    Array<Vec2> points(n);
    for (uint32 i = 0; i < n; ++i) points[i] = pointAt(i * 2 * std::numbers::pi / n);
    RectF bounds = detail::BoundingRectOf(points.data(), points.size());
    bounds.h = bounds.y + bounds.h - top;
    bounds.y = top;
    return Polygon(points, Fan(n), bounds);
}

} // namespace

Polygon Triangle::asPolygon() const {
    const Array<Vec2> corners{p0, p1, p2};
    return Polygon(corners, Array<uint16>{0, 1, 2}, detail::BoundingRectOf(corners.data(), 3));
}

Polygon RectF::asPolygon() const {
    return Polygon(Array<Vec2>{tl(), tr(), br(), bl()}, Array<uint16>{0, 1, 3, 3, 1, 2}, *this);
}

Polygon Rect::asPolygon() const { return RectF(*this).asPolygon(); }

Polygon RectF::rounded(double tl_, double tr_, double br_, double bl_) const {
    return Polygon(detail::CornerRadiiOutline(*this, tl_, tr_, br_, bl_));
}

Polygon Rect::rounded(double tl_, double tr_, double br_, double bl_) const {
    return RectF(*this).rounded(tl_, tr_, br_, bl_);
}

Polygon Quad::asPolygon() const {
    const Array<Vec2> corners{p0, p1, p2, p3};
    return Polygon(corners, Array<uint16>{0, 1, 3, 3, 1, 2}, detail::BoundingRectOf(corners.data(), 4));
}

Polygon Circle::asPolygon(uint32 quality) const {
    return RoundPolygon(quality, y - r, [&](double t) { return Vec2(x + r * std::sin(t), y - r * std::cos(t)); });
}

Polygon Ellipse::asPolygon(uint32 quality) const {
    return RoundPolygon(quality, y - b, [&](double t) { return Vec2(x + a * std::cos(t), y + b * std::sin(t)); });
}

Polygon RoundRect::asPolygon() const {
    if (!(std::min({w * 0.5, h * 0.5, r}) > 0)) return {};
    const Array<Vec2> outline = detail::RoundRectOutline(*this, 0);
    return Polygon(outline, Fan(outline.size()), rect());
}

} // namespace hvn
