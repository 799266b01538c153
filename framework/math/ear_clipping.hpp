#pragma once
// Internal: triangulation of a polygon with holes by ear clipping (Eberly, "Triangulation by Ear
// Clipping"): holes are joined to the outer ring by bridges, then ears are cut off the one ring.
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn::detail {

// Most vertices that 16-bit indices address.
inline constexpr std::size_t MaxTriangulatedVertices = 65536;

// Triangles of the area between `outer` and `holes`, three indices each, into the vertex list
// "outer, then every hole in order". Either winding is accepted for every ring. Self-intersecting
// or degenerate rings still end, in O(n^2) for n vertices, with triangles that may overlap or lie
// outside. Holes of fewer than 3 vertices take no part. Returns an empty list when the vertex
// count exceeds MaxTriangulatedVertices.
Array<uint16> EarClip(const Array<Vec2>& outer, const Array<Array<Vec2>>& holes);

} // namespace hvn::detail
