#pragma once
// The pixels a shape covers, as ascending pixel indices (y * width + x) without repeats, so that
// painting blends every covered pixel once even where caps, outlines and segments overlap. The
// geometry is that of 8-connected scan conversion: segments, thick segments with round caps,
// convex polygons and even-odd polygon fills, in 16.16 fixed point. Coordinates must lie within
// -32768..32767 (callers clamp); only pixels inside width x height are ever recorded.
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn::detail {

// One polygon edge of the scan-line fill: rows y0 to y1 (exclusive), x in 16.16 at row y0 and
// its step per row.
struct ScanEdge {
    int32 y0 = 0;
    int32 y1 = 0;
    int64 x = 0;
    int64 dx = 0;
};

// Thicker than this is drawn at this thickness, OpenCV's own limit for its drawing.
inline constexpr int32 MaxPaintThickness = 32767;

// One segment with round caps at both ends (thickness 1 or less: the thin 8-connected segment).
Array<uint32> LineIndices(const Point& p0, const Point& p1, int32 width, int32 height, int32 thickness);
// Consecutive segments; caps at both ends of the first and at the far end of every later one.
// Closed appends the first point once more; a single open point covers nothing.
Array<uint32> LineStringIndices(const Array<Point>& points, bool closed, int32 width, int32 height, int32 thickness);
Array<uint32> TriangleIndices(const Point (&corners)[3], int32 width, int32 height);
Array<uint32> QuadIndices(const Point (&corners)[4], int32 width, int32 height);
// Outer ring first, then the holes: every ring's outline plus the interior by the even-odd rule.
Array<uint32> PolygonIndices(const Array<Array<Point>>& rings, int32 width, int32 height);

} // namespace hvn::detail
