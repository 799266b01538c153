#pragma once
// The outline of a RoundRect grown by an offset: the point list behind its frames.
#include "framework/core/base/array.hpp"
#include "framework/math/round_rect.hpp"

namespace hvn::detail {

// The points of the rounded rectangle grown by `offset` (negative shrinks), clockwise on screen
// from the top of the top-right arc. The corner centres sit at the effective radius
// r' = min(w / 2, h / 2, max(r, 0)); each quarter arc has radius R = r' + offset and
// CornerQuality(scale * R) points. When a side's half equals R exactly, the arc ends that would
// repeat the next arc's first point are left out. `scale` is the renderer's maximum scale.
Array<Vec2> RoundRectOutline(const RoundRect& rr, double offset, double scale);

// The same at the engine's 2D renderer's current maximum scale (1 when no renderer runs).
Array<Vec2> RoundRectOutline(const RoundRect& rr, double offset);

} // namespace hvn::detail
