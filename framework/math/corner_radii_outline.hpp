#pragma once
// The outline of a rectangle with four independently rounded corners: the point list behind
// rounding a Rect or RectF with four radii into a polygon.
#include "framework/core/base/array.hpp"
#include "framework/core/values/rect.hpp"

namespace hvn::detail {

// Radii below 0 count as 0; radii too large for an edge are all scaled down together so that
// adjacent corners fit (top, right, bottom, left edge, in that order). Each corner with a radius
// adds CornerQuality(scale * radius) points on a clockwise quarter arc, a corner with radius 0 its
// corner point. The list runs clockwise from the top-left corner; points closer than
// sqrt(0.001) to the previous one, and a last point that closes on the first, are dropped.
// `scale` is the renderer's current maximum scale.
Array<Vec2> CornerRadiiOutline(const RectF& rect, double tl, double tr, double br, double bl, double scale);

// The same at the engine's 2D renderer's current maximum scale, so the point count follows the
// size at which the outline would be drawn; at scale 1 without an engine or renderer.
Array<Vec2> CornerRadiiOutline(const RectF& rect, double tl, double tr, double br, double bl);

} // namespace hvn::detail
