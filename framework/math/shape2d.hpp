#pragma once
// Shape2D: a ready-triangulated shape, its vertices in outline order (walking them and back to
// the first traces the boundary) and three 16-bit indices per triangle. The factories fix the
// vertex order and the exact triangles; invalid counts or sizes give an empty shape.
//
// Angles are radians, clockwise on the y-down screen; for the rotating factories angle 0 puts the
// first vertex straight above the centre.
#include "framework/core/base/array.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/palette.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/math/line.hpp"

namespace hvn {

class Polygon;

struct Shape2D {
    Array<Float2> vertices;
    Array<uint16> indices;

    // Regular n-gon of circumradius r; empty when n <= 2.
    static Shape2D Ngon(uint32 n, double r, const Vec2& center = {0, 0}, double angle = 0.0);
    static Shape2D Pentagon(double r, const Vec2& center = {0, 0}, double angle = 0.0);
    static Shape2D Hexagon(double r, const Vec2& center = {0, 0}, double angle = 0.0);
    // Star of n points alternating outer and inner radius, vertex 0 outer; empty when n <= 1.
    static Shape2D NStar(uint32 n, double rOuter, double rInner, const Vec2& center = {0, 0}, double angle = 0.0);
    // Five points, inner radius r over the golden ratio squared.
    static Shape2D Star(double r, const Vec2& center = {0, 0}, double angle = 0.0);
    // Arms reaching r from the centre, `width` wide.
    static Shape2D Plus(double r, double width, const Vec2& center = {0, 0}, double angle = 0.0);
    // Plus turned by an eighth of a turn.
    static Shape2D Cross(double r, double width, const Vec2& center = {0, 0}, double angle = 0.0);
    // Diagonals w (horizontal) and h (vertical) before rotation.
    static Shape2D Rhombus(double w, double h, const Vec2& center = {0, 0}, double angle = 0.0);
    // headSize.x widens the head beyond the shaft, headSize.y is its length; a head longer than
    // the arrow shrinks as a whole. Empty for a zero length or a non-positive width or head size.
    static Shape2D Arrow(const Vec2& from, const Vec2& to, double width, const Vec2& headSize);
    static Shape2D Arrow(const Line& line, double width, const Vec2& headSize);
    // The rectangle with a triangular tail, based on the half side facing the target.
    static Shape2D RectBalloon(const RectF& rect, const Vec2& target, double pointingRootRatio = 0.5);
    // `steps` steps spanning w by h whose vertical side runs through base; empty for 0 steps.
    // The step count is taken as unsigned and limited to what 16-bit indices address.
    static Shape2D Stairs(const Vec2& base, double w, double h, int32 steps, bool upStairs = true);

    // The renderer's polygon operation with the triangles.
    const Shape2D& draw(const ColorF& color = Palette::White) const;
    // The closed outline through the vertices in order.
    const Shape2D& drawFrame(double thickness = 1.0, const ColorF& color = Palette::White) const;
    // The vertices widened to Vec2 with these triangles.
    Polygon asPolygon() const;
};

} // namespace hvn
