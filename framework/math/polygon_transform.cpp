/*
 * Changes, reduces, measures and merges polygons. The in-place transforms rewrite the outer ring,
 * the model's holes and the float vertices of m_detail, then bring the separate holes array and
 * the bounding rectangle into line. The other methods pass the outer ring and modelHoles to
 * Boost.Geometry and build a new Polygon from what comes back. They test for non-finite
 * coordinates first and turn exceptions from the hull, centroid and union calls into a fallback
 * result.
 */
#include <cmath>

#include "framework/math/polygon.hpp"
#include "framework/math/polygon_detail.hpp"
#include "framework/math/polygon_geometry.hpp"

namespace hvn {
namespace {

namespace bg = boost::geometry;

// Applies f to every point of the outer ring and the model's holes in double and g to every
// vertex-buffer entry in float.
template <class F, class G>
void TransformPoints(Polygon::PolygonDetail& d, F f, G g) {
    for (Vec2& p : d.outer) p = f(p);
    for (Array<Vec2>& ring : d.modelHoles) {
        for (Vec2& p : ring) p = f(p);
    }
    for (Float2& p : d.vertices) p = g(p);
}

// Douglas-Peucker of the ring closed by its first vertex; the closing vertex goes again after.
Array<Vec2> SimplifyRing(const Array<Vec2>& ring, double maxDistance) {
    bg::model::linestring<Vec2, Array> closed(ring.begin(), ring.end());
    if (!ring.empty()) closed.push_back(ring.front());
    Array<Vec2> out;
    // Fewer than three closed points or a negative or NaN distance skips the simplification and
    // keeps the points as given.
    if (closed.size() >= 3 && maxDistance >= 0) {
        bg::model::linestring<Vec2, Array> simplified;
        bg::simplify(closed, simplified, maxDistance);
        out.assign(simplified.begin(), simplified.end());
    } else {
        out.assign(closed.begin(), closed.end());
    }
    constexpr double Epsilon = 2.220446049250313e-16;
    auto nearlyEqual = [&](double a, double b) {
        return std::abs(a - b) <= Epsilon * std::max({1.0, std::abs(a), std::abs(b)});
    };
    // A ring reduced to its start and the closing copy of it becomes one point. The tolerance
    // grows with the coordinates but is never below Epsilon: near 1000 it is 1000 * Epsilon.
    if (out.size() == 2 && nearlyEqual(out[0].x, out[1].x) && nearlyEqual(out[0].y, out[1].y)) {
        out.pop_back();
    } else if (out.size() >= 4) {
        // Four entries are a triangle plus the closing vertex: a, b, c, a becomes a, b, c.
        out.pop_back();
    }
    return out;
}

} // namespace

// Each point is moved so that the pivot is the origin, turned, and moved back. With pivot (1, 0)
// and a quarter turn, (2, 0) becomes (1, 0), then (0, 1), then (1, 1).
Polygon& Polygon::rotateAt(const Vec2& center, double angle) {
    if (isEmpty()) return *this;
    const double s = std::sin(angle);
    const double c = std::cos(angle);
    const bool moved = center != Vec2(0, 0);
    const Vec2 pivot = moved ? center : Vec2(0, 0);
    const float fs = static_cast<float>(s);
    const float fc = static_cast<float>(c);
    // The vertices are turned from their own float values and not derived again from the double
    // rings, so rounding adds up in them over repeated calls.
    const Float2 fpivot(pivot);
    TransformPoints(
        *m_detail,
        [&](const Vec2& p) {
            const Vec2 q = p - pivot;
            return Vec2(q.x * c - q.y * s, q.x * s + q.y * c) + pivot;
        },
        [&](const Float2& p) {
            const Float2 q = p - fpivot;
            return Float2(q.x * fc - q.y * fs, q.x * fs + q.y * fc) + fpivot;
        });
    // Must follow TransformPoints, which leaves this array alone; copying earlier would keep the
    // old positions.
    m_detail->holes = m_detail->modelHoles;
    m_detail->updateBoundingRectFromVertices();
    return *this;
}

Polygon& Polygon::rotate(double angle) { return rotateAt(Vec2(0, 0), angle); }

// Scales about the origin, not the polygon's centre, so the position changes too. A negative
// factor on just one axis mirrors the shape and reverses the direction of its rings.
Polygon& Polygon::scale(const Vec2& s) {
    if (isEmpty()) return *this;
    const Float2 fs(s);
    TransformPoints(
        *m_detail, [&](const Vec2& p) { return Vec2(p.x * s.x, p.y * s.y); },
        [&](const Float2& p) { return Float2(p.x * fs.x, p.y * fs.y); });
    // Scaled in place here, where the rotations copy modelHoles instead.
    for (Array<Vec2>& ring : m_detail->holes) {
        for (Vec2& p : ring) p = Vec2(p.x * s.x, p.y * s.y);
    }
    m_detail->updateBoundingRectFromVertices();
    return *this;
}

// Turns first, then moves. s and c are used as given: with s = 1, c = 0 and pos (5, 0), the point
// (1, 0) goes to (5, 1). A pair that is not a sine and cosine of one angle also scales.
Polygon& Polygon::transform(double s, double c, const Vec2& pos) {
    if (isEmpty()) return *this;
    const float fs = static_cast<float>(s);
    const float fc = static_cast<float>(c);
    const Float2 fpos(pos);
    TransformPoints(
        *m_detail, [&](const Vec2& p) { return Vec2(p.x * c - p.y * s + pos.x, p.x * s + p.y * c + pos.y); },
        [&](const Float2& p) { return Float2(p.x * fc - p.y * fs + fpos.x, p.x * fs + p.y * fc + fpos.y); });
    m_detail->holes = m_detail->modelHoles;
    m_detail->updateBoundingRectFromVertices();
    return *this;
}

Polygon Polygon::simplified(double maxDistance) const {
    if (isEmpty() || !detail::IsFinite(m_detail->outer, m_detail->modelHoles)) return {};
    Array<Array<Vec2>> holes;
    // Every ring is reduced on its own, without regard to the others.
    for (const Array<Vec2>& hole : m_detail->modelHoles) holes.push_back(SimplifyRing(hole, maxDistance));
    return Polygon(SimplifyRing(m_detail->outer, maxDistance), holes, true);
}

Polygon Polygon::calculateConvexHull() const {
    if (isEmpty() || !detail::IsFinite(m_detail->outer, m_detail->modelHoles)) return {};
    detail::GeoPolygon::ring_type hull;
    try {
        bg::convex_hull(detail::MakeGeoPolygon(m_detail->outer, m_detail->modelHoles), hull);
    } catch (const std::exception&) {
        return {};
    }
    Array<Vec2> ring(hull.begin(), hull.end());
    // Drops a repeated closing vertex, but only from four entries up, so a triangle keeps its
    // three corners.
    if (ring.size() >= 4 && ring.back() == ring.front()) ring.pop_back();
    return Polygon(ring);
}

Vec2 Polygon::centroid() const {
    if (isEmpty()) return {0, 0};
    if (!detail::IsFinite(m_detail->outer, m_detail->modelHoles)) return m_detail->outer.front();
    const detail::GeoPolygon model = detail::MakeGeoPolygon(m_detail->outer, m_detail->modelHoles);
    const double area = bg::area(model);
    // A shape without area, such as points on one line, has no area centroid; its first vertex
    // stands in.
    if (m_detail->outer.size() < 2 || !(area != 0)) return m_detail->outer.front();
    Vec2 c;
    try {
        bg::centroid(model, c);
    } catch (const std::exception&) {
        return m_detail->outer.front();
    }
    return c;
}

// Replaces this polygon by its union with the other one. On every false return this polygon is
// unchanged, because the assignment comes last.
bool Polygon::append(const Polygon& other) {
    if (!detail::IsFinite(m_detail->outer, m_detail->modelHoles) || !detail::IsFinite(other.outer(), other.holes())) {
        return false;
    }
    detail::GeoMultiPolygon result;
    try {
        bg::union_(detail::MakeGeoPolygon(m_detail->outer, m_detail->modelHoles),
                   detail::MakeGeoPolygon(other.outer(), other.holes()), result);
    } catch (const std::exception&) {
        return false;
    }
    // Two polygons that lie apart give two pieces, which one Polygon cannot hold.
    if (result.size() != 1) return false;
    Array<Vec2> ring(result[0].outer().begin(), result[0].outer().end());
    if (ring.size() >= 3 && ring.back() == ring.front()) ring.pop_back();
    Array<Array<Vec2>> holes;
    for (const auto& inner : result[0].inners()) holes.emplace_back(inner.begin(), inner.end());
    *this = Polygon(ring, holes, false);
    return true;
}

} // namespace hvn
