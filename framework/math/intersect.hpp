#pragma once
// Free intersection and containment tests over pairs of shapes. The shapes' `intersects` and
// `contains` members forward here, so include this header wherever those members are used.
//
// Edge rules: a point is inside a rectangle when x <= px < x + w and y <= py < y + h; rectangles
// intersect only when they overlap by more than an edge; circles, ellipses and triangle areas
// include their boundaries; a Vec2 touches a point or segment when it is closer than 1.0.
// Quads are split into triangles (p0, p1, p3), (p1, p2, p3) for point and circle tests and into
// (p0, p1, p2), (p0, p2, p3) for the separating-axis tests; triangle overlap is decided in float.
#include "framework/core/base/optional.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/math/bezier.hpp"
#include "framework/math/circle.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/math/line.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/polygon.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/triangle.hpp"

namespace hvn {

bool Intersect(const Point& a, const Point& b) noexcept;
bool Intersect(const Point& a, const Vec2& b) noexcept;
bool Intersect(const Point& a, const Line& b) noexcept;
bool Intersect(const Point& a, const Rect& b) noexcept;
bool Intersect(const Point& a, const RectF& b) noexcept;
bool Intersect(const Point& a, const Circle& b) noexcept;
bool Intersect(const Point& a, const Ellipse& b) noexcept;
bool Intersect(const Point& a, const Triangle& b) noexcept;
bool Intersect(const Point& a, const Quad& b) noexcept;
bool Intersect(const Point& a, const RoundRect& b) noexcept;
bool Intersect(const Point& a, const Polygon& b) noexcept;

bool Intersect(const Vec2& a, const Point& b) noexcept;
bool Intersect(const Vec2& a, const Vec2& b) noexcept;
bool Intersect(const Vec2& a, const Line& b) noexcept;
bool Intersect(const Vec2& a, const Rect& b) noexcept;
bool Intersect(const Vec2& a, const RectF& b) noexcept;
bool Intersect(const Vec2& a, const Circle& b) noexcept;
bool Intersect(const Vec2& a, const Ellipse& b) noexcept;
bool Intersect(const Vec2& a, const Triangle& b) noexcept;
bool Intersect(const Vec2& a, const Quad& b) noexcept;
bool Intersect(const Vec2& a, const RoundRect& b) noexcept;
bool Intersect(const Vec2& a, const Polygon& b) noexcept;

bool Intersect(const Line& a, const Line& b) noexcept;
bool Intersect(const Line& a, const Rect& b) noexcept;
bool Intersect(const Line& a, const RectF& b) noexcept;
bool Intersect(const Line& a, const Circle& b) noexcept;
bool Intersect(const Line& a, const Ellipse& b) noexcept;
bool Intersect(const Line& a, const Triangle& b) noexcept;
bool Intersect(const Line& a, const Quad& b) noexcept;
bool Intersect(const Line& a, const RoundRect& b) noexcept;
bool Intersect(const Line& a, const Polygon& b) noexcept;

bool Intersect(const Rect& a, const Rect& b) noexcept;
bool Intersect(const Rect& a, const RectF& b) noexcept;
bool Intersect(const Rect& a, const Circle& b) noexcept;
bool Intersect(const Rect& a, const Triangle& b) noexcept;
bool Intersect(const Rect& a, const Quad& b) noexcept;
bool Intersect(const Rect& a, const RoundRect& b) noexcept;
bool Intersect(const Rect& a, const Polygon& b) noexcept;

bool Intersect(const RectF& a, const RectF& b) noexcept;
bool Intersect(const RectF& a, const Circle& b) noexcept;
bool Intersect(const RectF& a, const Triangle& b) noexcept;
bool Intersect(const RectF& a, const Quad& b) noexcept;
bool Intersect(const RectF& a, const RoundRect& b) noexcept;
bool Intersect(const RectF& a, const Polygon& b) noexcept;

bool Intersect(const Circle& a, const Rect& b) noexcept;
bool Intersect(const Circle& a, const Circle& b) noexcept;
bool Intersect(const Circle& a, const Triangle& b) noexcept;
bool Intersect(const Circle& a, const Quad& b) noexcept;
bool Intersect(const Circle& a, const RoundRect& b) noexcept;
bool Intersect(const Circle& a, const LineString& b) noexcept;
bool Intersect(const Circle& a, const Polygon& b) noexcept;

bool Intersect(const Triangle& a, const Triangle& b) noexcept;
bool Intersect(const Triangle& a, const Quad& b) noexcept;
bool Intersect(const Triangle& a, const RoundRect& b) noexcept;
bool Intersect(const Triangle& a, const Polygon& b) noexcept;

bool Intersect(const Quad& a, const Rect& b) noexcept;
bool Intersect(const Quad& a, const Quad& b) noexcept;
bool Intersect(const Quad& a, const RoundRect& b) noexcept;
bool Intersect(const Quad& a, const Polygon& b) noexcept;

bool Intersect(const RoundRect& a, const Rect& b) noexcept;
bool Intersect(const RoundRect& a, const RectF& b) noexcept;
bool Intersect(const RoundRect& a, const Circle& b) noexcept;
bool Intersect(const RoundRect& a, const Triangle& b) noexcept;
bool Intersect(const RoundRect& a, const Quad& b) noexcept;
bool Intersect(const RoundRect& a, const RoundRect& b) noexcept;
bool Intersect(const RoundRect& a, const Polygon& b) noexcept;

// Polygons are tested through their bounding rectangle, then their triangles (holes are not
// covered by any); an empty polygon meets nothing. Two polygons meet unless Boost.Geometry finds
// them disjoint, so touching boundaries count.
bool Intersect(const Polygon& a, const Rect& b) noexcept;
bool Intersect(const Polygon& a, const Circle& b) noexcept;
bool Intersect(const Polygon& a, const Quad& b) noexcept;
bool Intersect(const Polygon& a, const RoundRect& b) noexcept;
bool Intersect(const Polygon& a, const Polygon& b);

// The pairs whose test is the one of the exchanged pair.
inline bool Intersect(const Line& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Line& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Rect& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Rect& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Rect& a, const Line& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const RectF& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const RectF& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const RectF& a, const Line& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const RectF& a, const Rect& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Circle& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Circle& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Circle& a, const Line& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Circle& a, const RectF& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Ellipse& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Ellipse& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Ellipse& a, const Line& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Triangle& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Triangle& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Triangle& a, const Line& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Triangle& a, const Rect& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Triangle& a, const RectF& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Triangle& a, const Circle& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Quad& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Quad& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Quad& a, const Line& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Quad& a, const RectF& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Quad& a, const Circle& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Quad& a, const Triangle& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const RoundRect& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const RoundRect& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const RoundRect& a, const Line& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const LineString& a, const Circle& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Polygon& a, const Point& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Polygon& a, const Vec2& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Polygon& a, const Line& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Polygon& a, const RectF& b) noexcept { return Intersect(b, a); }
inline bool Intersect(const Polygon& a, const Triangle& b) noexcept { return Intersect(b, a); }

// Where a curve crosses an axis-aligned ellipse, ordered by the curve parameter (a quadratic
// curve may report a tangent point twice). No value when the curve misses the ellipse; an empty
// array when it crosses nowhere but an end point lies inside. A zero semi-axis contains nothing.
Optional<Array<Vec2>> IntersectAt(const Bezier2& a, const Ellipse& b);
Optional<Array<Vec2>> IntersectAt(const Bezier3& a, const Ellipse& b);
// Whether IntersectAt has a value; a circle is the ellipse with a = b = r.
bool Intersect(const Bezier2& a, const Ellipse& b);
bool Intersect(const Bezier3& a, const Ellipse& b);
bool Intersect(const Bezier2& a, const Circle& b);
bool Intersect(const Bezier3& a, const Circle& b);
inline bool Intersect(const Ellipse& a, const Bezier2& b) { return Intersect(b, a); }
inline bool Intersect(const Ellipse& a, const Bezier3& b) { return Intersect(b, a); }
inline bool Intersect(const Circle& a, const Bezier2& b) { return Intersect(b, a); }
inline bool Intersect(const Circle& a, const Bezier3& b) { return Intersect(b, a); }

// Containment in a rectangle: points and vertices half-open, rectangles and ellipse bounds closed.
bool Contains(const RectF& a, const Point& b) noexcept;
bool Contains(const RectF& a, const Vec2& b) noexcept;
bool Contains(const RectF& a, const Line& b) noexcept;
bool Contains(const RectF& a, const Rect& b) noexcept;
bool Contains(const RectF& a, const RectF& b) noexcept;
bool Contains(const RectF& a, const Circle& b) noexcept;
bool Contains(const RectF& a, const Ellipse& b) noexcept;
bool Contains(const RectF& a, const Triangle& b) noexcept;
bool Contains(const RectF& a, const Quad& b) noexcept;
// Tested as its rectangle.
bool Contains(const RectF& a, const RoundRect& b) noexcept;
// Every point; an empty string is contained.
bool Contains(const RectF& a, const LineString& b) noexcept;
// The bounding rectangles must overlap; then the polygon's bounding rectangle closed inside, or
// every outer vertex half-open inside. An empty polygon is not contained.
bool Contains(const RectF& a, const Polygon& b) noexcept;

// Rect holds int32 fields, exactly representable in double.
template <class Shape>
bool Contains(const Rect& a, const Shape& b) noexcept {
    return Contains(RectF(a), b);
}

} // namespace hvn
