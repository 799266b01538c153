#pragma once
// Internal: the polygon model as Boost.Geometry sees it. Rings of Vec2 in Arrays, open (the first
// point is not repeated), counter-clockwise in the x-right, y-up sense, which is clockwise on a
// y-down screen; holes run the other way.
// The overlay operations compute in double instead of rescaling the input to 64-bit integers,
// whose products overflow (undefined behaviour) for rings spanning extreme coordinate ranges.
#ifndef BOOST_GEOMETRY_NO_ROBUSTNESS
#define BOOST_GEOMETRY_NO_ROBUSTNESS
#endif
// The whole library: its algorithms find their default strategies through headers of their own.
// Some of them still include Boost headers that Boost itself marks deprecated; the note each
// prints is Boost's business, not this build's.
#include <algorithm>
#ifndef BOOST_ALLOW_DEPRECATED_HEADERS
#define BOOST_ALLOW_DEPRECATED_HEADERS
#define HVN_ALLOWED_DEPRECATED_HEADERS
#endif
#include <boost/geometry.hpp>
#ifdef HVN_ALLOWED_DEPRECATED_HEADERS
#undef BOOST_ALLOW_DEPRECATED_HEADERS
#undef HVN_ALLOWED_DEPRECATED_HEADERS
#endif
#include <cmath>
#include <boost/geometry/geometries/register/point.hpp>

#include "framework/core/base/array.hpp"
#include "framework/core/values/vector2d.hpp"

BOOST_GEOMETRY_REGISTER_POINT_2D(hvn::Vec2, double, boost::geometry::cs::cartesian, x, y)

namespace hvn::detail {

using GeoPolygon = boost::geometry::model::polygon<Vec2, false, false, Array, Array>;
using GeoMultiPolygon = boost::geometry::model::multi_polygon<GeoPolygon, Array>;

// Boost.Geometry's algorithms assert on or mishandle non-finite coordinates; callers test first
// and give their empty result instead.
inline bool IsFinite(const Array<Vec2>& ring) noexcept {
    return std::all_of(ring.begin(), ring.end(), [](const Vec2& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}
inline bool IsFinite(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes) noexcept {
    return IsFinite(outer) && std::all_of(holes.begin(), holes.end(), [](const Array<Vec2>& h) { return IsFinite(h); });
}

inline GeoPolygon MakeGeoPolygon(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes) {
    GeoPolygon polygon;
    polygon.outer().assign(outer.begin(), outer.end());
    for (const Array<Vec2>& hole : holes) polygon.inners().emplace_back(hole.begin(), hole.end());
    return polygon;
}

} // namespace hvn::detail
