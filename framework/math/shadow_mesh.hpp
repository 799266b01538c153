#pragma once
// Internal: the meshes of the soft shadows. Vertices carry texture coordinates into the
// renderer's box-shadow texture: (0.5, 0.5) where the shadow is full, u or v at 0 or 1 on the
// outer edge of the blur. Every vertex has the shadow's colour.
#include "framework/math/circle.hpp"
#include "framework/math/mesh2d.hpp"
#include "framework/math/round_rect.hpp"

namespace hvn::detail {

// A nine-slice of 16 vertices and 54 indices over the rectangle grown by blurRadius / 2 + spread.
Mesh2D RectShadowMesh(const RectF& rect, const Vec2& offset, double blurRadius, double spread, const ColorF& color);
// An outer and an inner ring and the centre, computed in single precision; the blur is limited to
// twice the radius plus spread.
Mesh2D CircleShadowMesh(const Circle& circle, const Vec2& offset, double blurRadius, double spread,
                        const ColorF& color);
// The centre box, corner fans, side strips and the blur band; corner point counts follow
// `scale`, the renderer's maximum scale.
Mesh2D RoundRectShadowMesh(const RoundRect& rr, const Vec2& offset, double blurRadius, double spread,
                           const ColorF& color, double scale);

} // namespace hvn::detail
