/*
 * Answers hit tests between polygons and other shapes. Most overloads go through TestPolygon,
 * which tries the bounding rectangle first and then the triangles one at a time, so holes are left
 * out because no triangle covers them. Two polygons are compared by their rings through
 * Boost.Geometry instead. Overloads with the polygon first swap their arguments, which keeps one
 * implementation per pair.
 */
#include <algorithm>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon_geometry.hpp"

namespace hvn {
namespace {

// The polygon's bounding-rectangle test must pass, then any triangle answers.
template <class BoundsTest, class TriangleTest>
bool TestPolygon(const Polygon& polygon, BoundsTest boundsTest, TriangleTest triangleTest) noexcept {
    // A miss here skips the triangles, so the stored rectangle must enclose the polygon; one that
    // is too small would hide real hits.
    if (polygon.isEmpty() || !boundsTest(polygon.boundingRect())) return false;
    for (uint32 i = 0; i < polygon.num_triangles(); ++i) {
        // The first hit ends the search; only a miss visits all the triangles.
        if (triangleTest(polygon.triangle(i))) return true;
    }
    return false;
}

} // namespace

bool Intersect(const Point& a, const Polygon& b) noexcept { return Intersect(Vec2(a), b); }
bool Intersect(const Vec2& a, const Polygon& b) noexcept {
    return TestPolygon(
        b, [&](const RectF& r) { return Intersect(a, r); }, [&](const Triangle& t) { return Intersect(a, t); });
}
bool Intersect(const Line& a, const Polygon& b) noexcept {
    return TestPolygon(
        b, [&](const RectF& r) { return Intersect(a, r); }, [&](const Triangle& t) { return Intersect(a, t); });
}
bool Intersect(const Rect& a, const Polygon& b) noexcept { return Intersect(RectF(a), b); }
bool Intersect(const RectF& a, const Polygon& b) noexcept {
    return TestPolygon(
        b, [&](const RectF& r) { return Intersect(a, r); }, [&](const Triangle& t) { return Intersect(a, t); });
}
bool Intersect(const Circle& a, const Polygon& b) noexcept {
    return TestPolygon(
        b, [&](const RectF& r) { return Intersect(r, a); }, [&](const Triangle& t) { return Intersect(a, t); });
}
bool Intersect(const Triangle& a, const Polygon& b) noexcept {
    return TestPolygon(
        b, [&](const RectF& r) { return Intersect(r, a); }, [&](const Triangle& t) { return Intersect(t, a); });
}
bool Intersect(const Quad& a, const Polygon& b) noexcept {
    return TestPolygon(
        b, [&](const RectF& r) { return Intersect(r, a); }, [&](const Triangle& t) { return Intersect(t, a); });
}
bool Intersect(const RoundRect& a, const Polygon& b) noexcept {
    return TestPolygon(
        b, [&](const RectF& r) { return Intersect(r, a); }, [&](const Triangle& t) { return Intersect(t, a); });
}

bool Intersect(const Polygon& a, const Rect& b) noexcept { return Intersect(b, a); }
bool Intersect(const Polygon& a, const Circle& b) noexcept { return Intersect(b, a); }
bool Intersect(const Polygon& a, const Quad& b) noexcept { return Intersect(b, a); }
bool Intersect(const Polygon& a, const RoundRect& b) noexcept { return Intersect(b, a); }

bool Intersect(const Polygon& a, const Polygon& b) {
    if (a.isEmpty() || b.isEmpty() || !Intersect(a.boundingRect(), b.boundingRect())) return false;
    // Non-finite coordinates count as no intersection.
    if (!detail::IsFinite(a.outer(), a.holes()) || !detail::IsFinite(b.outer(), b.holes())) return false;
    // Touching counts as intersecting, since disjoint means no shared point at all. A polygon
    // lying wholly inside the other's hole, clear of its edge, does not intersect.
    return !boost::geometry::disjoint(detail::MakeGeoPolygon(a.outer(), a.holes()),
                                      detail::MakeGeoPolygon(b.outer(), b.holes()));
}

bool Contains(const RectF& a, const Polygon& b) noexcept {
    if (b.isEmpty() || !Intersect(a, b.boundingRect())) return false;
    // Enough for a yes, but not needed for one: the rectangle may be caller-supplied or come from
    // rounded float vertices, so a no goes on to the exact ring.
    if (Contains(a, b.boundingRect())) return true;
    // A rectangle is convex, so holding every outer vertex means holding the edges between them;
    // the holes lie inside and need no test.
    return std::all_of(b.outer().begin(), b.outer().end(), [&](const Vec2& p) { return Contains(a, p); });
}

} // namespace hvn
