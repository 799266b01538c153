#include "framework/math/polygon.hpp"
#include "framework/math/polygon_geometry.hpp"

namespace hvn {
namespace {

namespace bg = boost::geometry;

// Where the segment a -> b crosses c -> d at a point strictly inside a -> b and before d.
Optional<Vec2> Crossing(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& d) noexcept {
    const Vec2 r = b - a;
    const Vec2 s = d - c;
    const double den = r.cross(s);
    if (den == 0) return none;
    const Vec2 q = c - a;
    const double t = q.cross(s) / den;
    const double u = q.cross(r) / den;
    if (!(0 < t && t < 1 && 0 <= u && u < 1)) return none;
    return a + r * t;
}

// The ring cut at its self-crossings into loops that do not cross themselves: walking the ring,
// a new segment that crosses the path so far closes the loop behind the crossing.
Array<Array<Vec2>> SplitLoops(const Array<Vec2>& ring) {
    Array<Array<Vec2>> loops;
    Array<Vec2> path;
    auto add = [&](Vec2 q) {
        for (std::size_t j = 0; path.size() >= 3 && j + 2 < path.size();) {
            const Optional<Vec2> x = Crossing(path.back(), q, path[j], path[j + 1]);
            if (!x) {
                ++j;
                continue;
            }
            Array<Vec2> loop{*x};
            loop.insert(loop.end(), path.begin() + static_cast<std::ptrdiff_t>(j + 1), path.end());
            loops.push_back(std::move(loop));
            path.resize(j + 1);
            if (path.back() != *x) path.push_back(*x);
            j = 0;
        }
        if (path.empty() || path.back() != q) path.push_back(q);
    };
    for (const Vec2& p : ring) add(p);
    if (!ring.empty()) add(ring.front());
    if (path.size() > 1 && path.back() == path.front()) path.pop_back();
    loops.push_back(std::move(path));
    return loops;
}

// The area the ring encloses, as non-self-intersecting polygons.
detail::GeoMultiPolygon Dissolve(const Array<Vec2>& ring) {
    detail::GeoMultiPolygon area;
    for (const Array<Vec2>& loop : SplitLoops(ring)) {
        if (loop.size() < 3) continue;
        detail::GeoPolygon piece;
        piece.outer().assign(loop.begin(), loop.end());
        bg::correct(piece);
        if (!bg::is_valid(piece)) continue;
        detail::GeoMultiPolygon joined;
        bg::union_(area, piece, joined);
        area = std::move(joined);
    }
    return area;
}

} // namespace

MultiPolygon Polygon::Repair(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes) {
    MultiPolygon result;
    if (outer.size() < 3 || !detail::IsFinite(outer, holes)) return result;
    if (IsWellFormed(outer, holes)) {
        result.push_back(Polygon(outer, holes, false));
        return result;
    }
    try {
        const detail::GeoMultiPolygon shell = Dissolve(outer);
        detail::GeoMultiPolygon cut;
        for (const Array<Vec2>& hole : holes) {
            detail::GeoMultiPolygon joined;
            bg::union_(cut, Dissolve(hole), joined);
            cut = std::move(joined);
        }
        detail::GeoMultiPolygon area;
        bg::difference(shell, cut, area);
        for (const detail::GeoPolygon& piece : area) {
            const Array<Vec2> ring(piece.outer().begin(), piece.outer().end());
            Array<Array<Vec2>> pieceHoles;
            for (const auto& inner : piece.inners()) pieceHoles.emplace_back(inner.begin(), inner.end());
            if (IsWellFormed(ring, pieceHoles)) result.push_back(Polygon(ring, pieceHoles, false));
        }
    } catch (const std::exception&) {
        // Overlay operations reject input they cannot order; what was built so far stands.
    }
    return result;
}

} // namespace hvn
