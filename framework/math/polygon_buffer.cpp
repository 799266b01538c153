/*
 * Grows or shrinks polygons and thickens lines with Boost.Geometry's buffer, then builds a new
 * triangulated Polygon from the result. Polygons go through PolygonBuffer; lines go through
 * LineStringBuffer, which first tries SimpleLoopBuffer for a closed line and falls back to
 * buffering the line itself. Results come back as closed rings, so OpenRing strips the repeated
 * point before a Polygon is made. Non-finite input is turned away before Boost sees it, and a
 * failed operation ends as an empty polygon.
 */
#include <algorithm>

#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/polygon_detail.hpp"
#include "framework/math/polygon_geometry.hpp"

namespace hvn {
namespace {

namespace bg = boost::geometry;
namespace bs = boost::geometry::strategy::buffer;

// Buffers are computed on closed rings, clockwise in the x-right, y-up sense.
using BufferPolygon = bg::model::polygon<Vec2, true, true, Array, Array>;
using BufferMultiPolygon = bg::model::multi_polygon<BufferPolygon, Array>;

// Drops the last point only when it equals the first, so a ring that is already open passes
// through unchanged.
Array<Vec2> OpenRing(const auto& ring) {
    Array<Vec2> out(ring.begin(), ring.end());
    if (out.size() >= 3 && out.back() == out.front()) out.pop_back();
    return out;
}

template <class Geometry, class Join, class End, class PointStrategy>
Optional<BufferPolygon> BufferToOne(const Geometry& input, double distance, const Join& join, const End& end,
                                    const PointStrategy& point) {
    // Boost may return no piece, one or several, and a Polygon has room for one outer ring.
    // Shrinking a 10 x 10 square by 6 leaves nothing, which gives none, as an exception does.
    BufferMultiPolygon result;
    try {
        bg::buffer(input, result, bs::distance_symmetric<double>(distance), bs::side_straight(), join, end, point);
    } catch (const std::exception&) {
        return none;
    }
    if (result.size() != 1) return none;
    return result[0];
}

template <class Join>
Polygon PolygonBuffer(const Polygon& polygon, double distance, const Join& join) {
    // Tested before the finite check, so distance 0 returns the copy whatever the coordinates are.
    if (distance == 0) return polygon;
    if (!std::isfinite(distance) || !detail::IsFinite(polygon.outer(), polygon.holes())) return {};
    // Closed and wound as the buffer type needs: the unchecked constructors take either winding,
    // and a ring the wrong way round would be buffered inside out.
    BufferPolygon input;
    input.outer().assign(polygon.outer().begin(), polygon.outer().end());
    for (const Array<Vec2>& hole : polygon.holes()) input.inners().emplace_back(hole.begin(), hole.end());
    bg::correct(input);
    const Optional<BufferPolygon> result =
        BufferToOne(input, distance, join, bs::end_round(), bs::point_circle());
    if (!result) return {};
    Array<Array<Vec2>> holes;
    for (const auto& inner : result->inners()) {
        Array<Vec2> ring = OpenRing(inner);
        std::reverse(ring.begin(), ring.end());
        holes.push_back(std::move(ring));
    }
    // Unchecked, because the outer ring comes back clockwise in the y-up sense, the opposite of
    // what IsWellFormed asks for.
    return Polygon(OpenRing(result->outer()), holes, false);
}

// A simple closed loop: the ring grown by distance with round joins, with the ring shrunk by
// distance cut out. Boost's closed-line buffer, without its integer rescaling (see
// polygon_geometry.hpp), returns only the inner side of some simple loops.
Optional<Polygon> SimpleLoopBuffer(const LineString& points, double distance, std::size_t q) {
    BufferPolygon ring;
    ring.outer().assign(points.begin(), points.end());
    bg::correct(ring);
    // A loop that crosses itself has no clear inside to cut out, so it is left to the caller's
    // line buffer.
    if (!bg::is_simple(ring) || !bg::is_valid(ring)) return none;
    // The sign is dropped: the band covers both sides of the loop either way.
    const double d = std::abs(distance);
    const Optional<BufferPolygon> grown = BufferToOne(ring, d, bs::join_round(q), bs::end_round(), bs::point_circle());
    if (!grown) return none;
    BufferMultiPolygon shrunk;
    try {
        bg::buffer(ring, shrunk, bs::distance_symmetric<double>(-d), bs::side_straight(), bs::join_round(q),
                   bs::end_round(), bs::point_circle());
    } catch (const std::exception&) {
        return none;
    }
    Array<Array<Vec2>> holes;
    for (const auto& inner : grown->inners()) holes.push_back(OpenRing(inner));
    // Shrinking can split the ring into several pieces or use it up. A 10 x 10 loop with distance
    // 2 gets a 6 x 6 hole; with distance 6 nothing is left to cut and the result is solid.
    for (const BufferPolygon& piece : shrunk) holes.push_back(OpenRing(piece.outer()));
    return Polygon(OpenRing(grown->outer()), holes, false);
}

// Fewer than two points give an empty polygon. Two points are treated as an open line even when
// isClosed is set.
Polygon LineStringBuffer(const LineString& points, double distance, int32 quality, bool isClosed) {
    if (points.size() < 2 || !std::isfinite(distance) || !detail::IsFinite(points)) return {};
    // A negative quality counts as 0, since the cast to an unsigned type would make it huge.
    const std::size_t q = static_cast<std::size_t>(std::max(quality, 0));
    if (isClosed && points.size() >= 3 && distance != 0) {
        if (Optional<Polygon> band = SimpleLoopBuffer(points, distance, q)) return std::move(*band);
    }
    bg::model::linestring<Vec2, Array> input(points.begin(), points.end());
    // The line type does not close itself, so the first point is repeated to include the last
    // edge.
    if (isClosed && points.size() >= 3) input.push_back(points.front());
    // Ends use at least 4 points per circle and lone points at least 3, however low the quality.
    const Optional<BufferPolygon> result =
        BufferToOne(input, distance, bs::join_round(q), bs::end_round(std::max<std::size_t>(q, 4)),
                    bs::point_circle(std::max<std::size_t>(q, 3)));
    if (!result) return {};
    Array<Vec2> outer;
    for (const Vec2& p : OpenRing(result->outer())) {
        // Consecutive equal points are merged before triangulation: A, A, B becomes A, B.
        if (outer.empty() || p != outer.back()) outer.push_back(p);
    }
    Array<Array<Vec2>> holes;
    for (const auto& inner : result->inners()) holes.push_back(OpenRing(inner));
    return Polygon(outer, holes, false);
}

} // namespace

Polygon Polygon::calculateBuffer(double distance) const { return PolygonBuffer(*this, distance, bs::join_miter(5.0)); }

Polygon Polygon::calculateRoundBuffer(double distance) const {
    return PolygonBuffer(*this, distance, bs::join_round_by_divide(4));
}

Polygon LineString::calculateBuffer(double distance, int32 quality) const {
    return LineStringBuffer(*this, distance, quality, false);
}

Polygon LineString::calculateBufferClosed(double distance, int32 quality) const {
    return LineStringBuffer(*this, distance, quality, true);
}

} // namespace hvn
