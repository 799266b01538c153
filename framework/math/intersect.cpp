/*
 * Answers yes or no to whether two shapes meet and whether a rectangle contains a shape. The
 * helpers in the unnamed namespace hold the geometry for each kind of pair, and the public
 * overloads below convert integer points and rectangles to double and pass them on. Quads are
 * handled as two triangles, and rounded rectangles go through TestRoundRect, which runs the
 * caller's rectangle and circle tests on their parts. Nothing is stored between calls, so the
 * functions can be called in any order.
 */
#include "framework/math/intersect.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace hvn {
namespace {

// Compared with raw cross products, which grow with both lengths, so it is not a fixed angle: for
// two segments of length 100 the sine of the angle between them must be below 1e-14 to count as
// parallel.
constexpr double ParallelEpsilon = 1e-10;

Vec2 ToVec2(const Point& p) noexcept { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

// ---- points ---------------------------------------------------------------------------------

bool InRectHalfOpen(const Vec2& p, const RectF& r) noexcept {
    // Half-open, so a point on the seam of two adjoining rectangles belongs to just one: with x
    // ranges 0 to 10 and 10 to 20, x = 10 is in the second. A zero or negative size contains no
    // point.
    return r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h;
}

bool InCircle(const Vec2& p, const Circle& c) noexcept {
    const double dx = p.x - c.x;
    const double dy = p.y - c.y;
    // Comparing squares avoids a square root. The sign of the radius is lost, and a radius of 0
    // leaves only the centre inside.
    return c.r * c.r >= dx * dx + dy * dy;
}

bool InEllipse(const Vec2& p, const Ellipse& e) noexcept {
    // Without this, a zero semi-axis would divide by zero below, giving NaN for a point level with
    // the centre.
    if (e.a == 0 || e.b == 0) return false;
    const double dx = p.x - e.x;
    const double dy = p.y - e.y;
    return dx * dx / (e.a * e.a) + dy * dy / (e.b * e.b) <= 1.0;
}

// Projects p on the segment's line, clamps the foot to the segment and measures from there. For
// (0, 0)-(10, 0) and p = (13, 4), t is 130 / 100, clamped to 1, so the nearest point is (10, 0)
// and the result 9 + 16 = 25.
double SegmentDistanceSq(const Vec2& p, const Line& line) noexcept {
    const Vec2 d = line.end - line.begin;
    const double lenSq = d.lengthSq();
    // A segment of length zero has no direction to project on and would divide by zero, so it is
    // treated as a point.
    if (lenSq == 0) return (p - line.begin).lengthSq();
    const double t = std::max(std::min((p - line.begin).dot(d) / lenSq, 1.0), 0.0);
    return (p - (line.begin + d * t)).lengthSq();
}

// Cross product of p - b and a - b: its size is twice the area of the triangle p, a, b, its sign
// tells the side of the line a-b that p is on, and 0 means on the line.
double Side(const Vec2& p, const Vec2& a, const Vec2& b) noexcept {
    return (p.x - b.x) * (a.y - b.y) - (a.x - b.x) * (p.y - b.y);
}

// Inclusive of the edges for one winding only, as the sign tests below fall out.
bool InTriangle(const Vec2& p, const Vec2& p0, const Vec2& p1, const Vec2& p2) noexcept {
    // The edges are taken in cyclic order, so an inner point gets the same sign from all three
    // whichever way the triangle winds. Zero counts as not negative: for (0, 0), (10, 0), (0, 10)
    // inner points give positive values, so points on the edges agree with them and are included.
    const bool b1 = Side(p, p1, p2) < 0;
    const bool b2 = Side(p, p0, p1) < 0;
    const bool b3 = Side(p, p2, p0) < 0;
    return b1 == b2 && b2 == b3;
}

bool InTriangle(const Vec2& p, const Triangle& t) noexcept { return InTriangle(p, t.p0, t.p1, t.p2); }

bool InQuad(const Vec2& p, const Quad& q) noexcept {
    // Both triangles keep the winding of the quad, so the edge rule of InTriangle comes out the
    // same for each half.
    return InTriangle(p, q.p0, q.p1, q.p3) || InTriangle(p, q.p1, q.p2, q.p3);
}

// ---- rounded rectangles -------------------------------------------------------------------

struct RoundRectParts {
    // Bounds of the whole shape, used to reject first.
    RectF rect;
    // Full width, shortened by the corner radius at the top and bottom.
    RectF inner1;
    // Full height, shortened by the radius at the left and right; with inner1 it forms a cross
    // that leaves only the corners open.
    RectF inner2;
    // These fill the corners that the cross leaves open.
    std::array<Circle, 4> corners;
};

RoundRectParts Decompose(const RoundRect& rr) noexcept {
    // Limiting the radius to half the shorter side keeps the inner rectangles from getting
    // negative sizes. A 100 x 20 shape with radius 30 uses 10: inner1 gets height 0, inner2 is 80
    // x 20, and the circles coincide in pairs at the two ends.
    const double r = std::min({rr.w * 0.5, rr.h * 0.5, rr.r});
    const double x = rr.x;
    const double y = rr.y;
    const double w = rr.w;
    const double h = rr.h;
    return {RectF(x, y, w, h),
            RectF(x, y + r, w, h - 2 * r),
            RectF(x + r, y, w - 2 * r, h),
            {Circle(x + r, y + r, r), Circle(x + w - r, y + r, r), Circle(x + w - r, y + h - r, r),
             Circle(x + r, y + h - r, r)}};
}

// The whole rectangle must pass; then either inner rectangle or any corner circle answers.
template <class RectTest, class CircleTest>
bool TestRoundRect(const RoundRect& rr, RectTest rectTest, CircleTest circleTest) noexcept {
    const RoundRectParts parts = Decompose(rr);
    // More than a shortcut: the circles include their rims while points in rectangles are
    // half-open. For a shape at (0, 0), 100 wide with radius 10, the point (100, 10) is on a
    // corner circle, and only this test keeps the right edge excluded.
    if (!rectTest(parts.rect)) return false;
    if (rectTest(parts.inner1) || rectTest(parts.inner2)) return true;
    return std::any_of(parts.corners.begin(), parts.corners.end(), circleTest);
}

bool InRoundRect(const Vec2& p, const RoundRect& rr) noexcept {
    return TestRoundRect(
        rr, [&](const RectF& r) { return InRectHalfOpen(p, r); }, [&](const Circle& c) { return InCircle(p, c); });
}

// ---- areas --------------------------------------------------------------------------------

bool RectsOverlap(double ax, double ay, double aw, double ah, double bx, double by, double bw, double bh) noexcept {
    // Strict comparisons, so ranges 0 to 10 and 10 to 20 do not overlap. A rectangle of zero width
    // strictly within the other's range still passes.
    return ax < bx + bw && bx < ax + aw && ay < by + bh && by < ay + ah;
}

bool RectCircle(const RectF& rect, const Circle& c) noexcept {
    const double hw = rect.w * 0.5;
    const double hh = rect.h * 0.5;
    // By symmetry only the distance from the rectangle's centre matters, so absolute offsets
    // reduce the four corners to one.
    const double dx = std::abs(c.x - rect.x - hw);
    const double dy = std::abs(c.y - rect.y - hh);
    if (dx > c.r + hw || dy > c.r + hh) return false;
    // The centre is level with a side, or inside, and the check above has already ruled out a gap,
    // so they meet.
    if (hw >= dx || hh >= dy) return true;
    // Only the corner region is left, where the nearest point is the corner itself. For the
    // rectangle (0, 0, 10, 10) and a circle at (13, 14) with radius 5, the offsets 8 and 9 leave 3
    // and 4, and 25 >= 25 counts as touching.
    const double ex = dx - hw;
    const double ey = dy - hh;
    return c.r * c.r >= ex * ex + ey * ey;
}

bool CircleCircle(const Circle& a, const Circle& b) noexcept {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double rs = a.r + b.r;
    // Touching rims count: radii 2 and 3 with centres 5 apart give 25 >= 25.
    return rs * rs >= dx * dx + dy * dy;
}

bool CircleTriangle(const Circle& c, const Vec2& p0, const Vec2& p1, const Vec2& p2) noexcept {
    const Vec2 centre(c.x, c.y);
    const double rSq = c.r * c.r;
    for (const Vec2* p : {&p0, &p1, &p2}) {
        // A corner inside the circle settles it. The edge test further down relies on this, as it
        // ignores the edge ends.
        if ((*p - centre).lengthSq() - rSq <= 0) return true;
    }
    const std::array<Vec2, 3> starts{p0, p1, p2};
    const std::array<Vec2, 3> edges{p1 - p0, p2 - p1, p0 - p2};
    bool allInside = true;
    // Holds for a centre inside a triangle of one winding only; a centre inside one of the other
    // winding is caught by the final InTriangle, which accepts both.
    for (size_t i = 0; i < 3; ++i) allInside = allInside && edges[i].cross(centre - starts[i]) <= 0;
    if (allInside) return true;
    for (size_t i = 0; i < 3; ++i) {
        const Vec2 toCentre = centre - starts[i];
        const double f = edges[i].dot(toCentre);
        const double lenSq = edges[i].lengthSq();
        // f / lenSq is where the centre projects on the edge, so the first two conditions keep the
        // foot strictly between the ends. The last one is squared distance <= rSq multiplied by
        // lenSq, which avoids a division. An edge of length zero can never satisfy 0 < f < 0 and
        // is skipped.
        if (0 < f && f < lenSq && f * f >= lenSq * (toCentre.lengthSq() - rSq)) return true;
    }
    return InTriangle(centre, p0, p1, p2);
}

bool CircleQuad(const Circle& c, const Quad& q) noexcept {
    return CircleTriangle(c, q.p0, q.p1, q.p3) || CircleTriangle(c, q.p1, q.p2, q.p3);
}

// Separating axes over the six edges, projected in single precision.
bool TrianglesOverlap(const std::array<Vec2, 3>& t1, const std::array<Vec2, 3>& t2) noexcept {
    // For edge j, B gives its two ends and j itself is the opposite corner, while A picks one end.
    // Both ends project to the same value on the edge's normal, so own[j] and own[A[j]] are enough
    // for the whole range of the own triangle.
    constexpr std::array<int, 4> B{1, 2, 0, 1};
    constexpr std::array<int, 3> A{1, 2, 0};
    auto project = [](const Vec2& p, float ax, float ay) {
        return static_cast<float>(p.x) * ax + static_cast<float>(p.y) * ay;
    };
    auto within = [](float v, float lo, float hi) { return lo <= v && v <= hi; };
    for (int k = 0; k < 6; ++k) {
        const auto& own = k < 3 ? t1 : t2;
        const auto& other = k < 3 ? t2 : t1;
        const int j = k % 3;
        const Vec2 e = own[B[j + 1]] - own[B[j]];
        // Two equal corners give length 0 and a NaN axis; every comparison then fails and the
        // triangles are reported as apart. A rectangle of zero width or height ends the same way
        // when split.
        const double len = e.length();
        const float ax = static_cast<float>(e.y / len);
        const float ay = static_cast<float>(-e.x / len);
        const float o0 = project(own[j], ax, ay);
        const float o1 = project(own[A[j]], ax, ay);
        const float ownMin = std::min(o0, o1);
        const float ownMax = std::max(o0, o1);
        float otherMin = project(other[0], ax, ay);
        float otherMax = otherMin;
        for (int i = 1; i < 3; ++i) {
            const float v = project(other[i], ax, ay);
            otherMin = std::min(otherMin, v);
            otherMax = std::max(otherMax, v);
        }
        // The last two terms are needed when the other range lies wholly within the own one: for 0
        // to 10 against 3 to 5 the first two fail and 3 lies in 0 to 10. The ends are inclusive,
        // so touching counts, unlike in RectsOverlap.
        const bool overlap = within(ownMin, otherMin, otherMax) || within(ownMax, otherMin, otherMax) ||
                             within(otherMin, ownMin, ownMax) || within(otherMax, ownMin, ownMax);
        // One axis with a gap proves the triangles apart; they overlap only when none of the six
        // edge normals shows one.
        if (!overlap) return false;
    }
    return true;
}

std::array<Vec2, 3> Corners(const Triangle& t) noexcept { return {t.p0, t.p1, t.p2}; }

// Cut along p0-p2, the other diagonal from the one InQuad and CircleQuad use.
std::array<std::array<Vec2, 3>, 2> AreaSplit(const Quad& q) noexcept {
    return {{{q.p0, q.p1, q.p2}, {q.p0, q.p2, q.p3}}};
}

std::array<std::array<Vec2, 3>, 2> RectSplit(const RectF& r) noexcept {
    return {{{r.tl(), r.tr(), r.bl()}, {r.bl(), r.tr(), r.br()}}};
}

bool RectTriangle(const RectF& r, const std::array<Vec2, 3>& t) noexcept {
    const auto halves = RectSplit(r);
    return TrianglesOverlap(halves[0], t) || TrianglesOverlap(halves[1], t);
}

// Both shapes are halved, so this takes up to four triangle tests.
bool RectQuad(const RectF& r, const Quad& q) noexcept {
    const auto halves = AreaSplit(q);
    return RectTriangle(r, halves[0]) || RectTriangle(r, halves[1]);
}

bool TriangleQuad(const std::array<Vec2, 3>& t, const Quad& q) noexcept {
    const auto halves = AreaSplit(q);
    return TrianglesOverlap(t, halves[0]) || TrianglesOverlap(t, halves[1]);
}

// ---- segments -----------------------------------------------------------------------------

bool SegmentSegment(const Line& a, const Line& b) noexcept {
    const Vec2 r = a.end - a.begin;
    const Vec2 s = b.end - b.begin;
    const Vec2 q = b.begin - a.begin;
    const double den = r.cross(s);
    if (std::abs(den) < ParallelEpsilon) {
        // Parallel segments on different lines cannot meet.
        if (!(std::abs(q.cross(r)) < ParallelEpsilon)) return false;
        const double qr = q.dot(r);
        const double qs = (-q).dot(s);
        return (0 <= qr && qr <= r.lengthSq()) || (0 <= qs && qs <= s.lengthSq());
    }
    // t and u are the places of the crossing along a and b, and both must lie in 0 to 1, ends
    // included. For (0, 0)-(10, 0) and (4, -2)-(4, 6), t = 32 / 80 = 0.4 and u = 20 / 80 = 0.25,
    // the point (4, 0).
    const double t = q.cross(s) / den;
    const double u = q.cross(r) / den;
    return 0 <= t && t <= 1 && 0 <= u && u <= 1;
}

bool SegmentRect(const Line& line, const RectF& r) noexcept {
    // The end points come first because a segment wholly inside crosses no side. The side tests
    // include their ends, so a horizontal segment arriving from outside and ending on the right
    // edge still counts.
    if (InRectHalfOpen(line.begin, r) || InRectHalfOpen(line.end, r)) return true;
    return SegmentSegment(line, Line(r.tl(), r.tr())) || SegmentSegment(line, Line(r.tr(), r.br())) ||
           SegmentSegment(line, Line(r.br(), r.bl())) || SegmentSegment(line, Line(r.bl(), r.tl()));
}

bool SegmentCircle(const Line& line, const Circle& c) noexcept {
    const Vec2 centre(c.x, c.y);
    const Vec2 d = line.end - line.begin;
    const Vec2 toCentre = centre - line.begin;
    const double f = toCentre.dot(d);
    const double rSq = c.r * c.r;
    // The start is the nearest point. A segment of length zero has f = 0 and returns here, so the
    // division in the last line never sees a zero length.
    if (f <= 0) return rSq >= toCentre.lengthSq();
    const double lenSq = d.lengthSq();
    if (f >= lenSq) return rSq >= (centre - line.end).lengthSq();
    // Pythagoras gives the squared distance to the line: for (0, 0)-(10, 0), centre (4, 3) and
    // radius 3, 25 - 1600 / 100 = 9, which just touches.
    return rSq >= toCentre.lengthSq() - f * f / lenSq;
}

bool SegmentEllipse(const Line& line, const Ellipse& e) noexcept {
    constexpr double Eps = 1e-15;
    const Vec2 d = line.end - line.begin;
    // Without a direction k2 would be 0 and the roots would divide by it, so a segment of length
    // zero is reported as not meeting, even inside the ellipse.
    if (d.lengthSq() == 0) return false;
    const Vec2 o = line.begin - Vec2(e.x, e.y);
    const double aa = e.a * e.a;
    const double bb = e.b * e.b;
    // Putting o + t * d into the ellipse equation gives k2 * t^2 + 2 * k1 * t + k0 = 0. As k1 is
    // half the linear factor, the discriminant and the roots need no 4 or 2.
    const double k2 = d.x * d.x / aa + d.y * d.y / bb;
    const double k1 = o.x * d.x / aa + o.y * d.y / bb;
    const double k0 = o.x * o.x / aa + o.y * o.y / bb - 1;
    double disc = k1 * k1 - k2 * k0;
    // Rounding can leave a tangent line slightly below zero, which would read as a miss; the
    // margin scales with the largest coefficient.
    if (std::abs(disc) < 10 * Eps * std::max({std::abs(k2), std::abs(k1), std::abs(k0)})) disc = 0;
    if (disc < 0) return false;
    if (disc == 0) {
        const double t = -k1 / k2;
        return 0 <= t && t <= 1;
    }
    const double root = std::sqrt(disc);
    // Brings back roots that rounding pushed barely past an end, so a segment that ends on the rim
    // still counts.
    auto nudge = [](double t) { return t > 1 ? t - Eps : t < 0 ? t + Eps : t; };
    const double t1 = nudge((-k1 - root) / k2);
    const double t2 = nudge((root - k1) / k2);
    auto inRange = [](double t) { return 0 <= t && t <= 1; };
    if (inRange(t1) || inRange(t2)) return true;
    // Roots on both sides of the segment mean that it lies wholly inside. For semi-axes of 10
    // around the origin and (-1, 0)-(1, 0), the roots are -4.5 and 5.5.
    return (t1 < 0 && t2 > 1) || (t2 < 0 && t1 > 1);
}

bool SegmentTriangle(const Line& line, const Triangle& t) noexcept {
    if (InTriangle(line.begin, t) || InTriangle(line.end, t)) return true;
    return SegmentSegment(line, Line(t.p0, t.p1)) || SegmentSegment(line, Line(t.p1, t.p2)) ||
           SegmentSegment(line, Line(t.p2, t.p0));
}

bool SegmentQuad(const Line& line, const Quad& q) noexcept {
    // As with triangles, the ends catch a segment that crosses no side; only the four outer sides
    // are tested, not the diagonal of the split.
    if (InQuad(line.begin, q) || InQuad(line.end, q)) return true;
    return SegmentSegment(line, Line(q.p0, q.p1)) || SegmentSegment(line, Line(q.p1, q.p2)) ||
           SegmentSegment(line, Line(q.p2, q.p3)) || SegmentSegment(line, Line(q.p3, q.p0));
}

} // namespace

// ---- points -------------------------------------------------------------------------------

bool Intersect(const Point& a, const Point& b) noexcept { return a.x == b.x && a.y == b.y; }
// Becomes the distance test of two Vec2, not the exact equality used for two Points.
bool Intersect(const Point& a, const Vec2& b) noexcept { return Intersect(ToVec2(a), b); }
bool Intersect(const Point& a, const Line& b) noexcept { return Intersect(ToVec2(a), b); }
bool Intersect(const Point& a, const Rect& b) noexcept { return InRectHalfOpen(ToVec2(a), RectF(b)); }
bool Intersect(const Point& a, const RectF& b) noexcept { return InRectHalfOpen(ToVec2(a), b); }
bool Intersect(const Point& a, const Circle& b) noexcept { return InCircle(ToVec2(a), b); }
bool Intersect(const Point& a, const Ellipse& b) noexcept { return InEllipse(ToVec2(a), b); }
bool Intersect(const Point& a, const Triangle& b) noexcept { return InTriangle(ToVec2(a), b); }
bool Intersect(const Point& a, const Quad& b) noexcept { return InQuad(ToVec2(a), b); }
bool Intersect(const Point& a, const RoundRect& b) noexcept { return InRoundRect(ToVec2(a), b); }

bool Intersect(const Vec2& a, const Point& b) noexcept { return Intersect(a, ToVec2(b)); }
// The limit applies to the squared distance, which changes nothing at 1.0, but another limit would
// have to be squared here and in the Line overload below.
bool Intersect(const Vec2& a, const Vec2& b) noexcept { return (a - b).lengthSq() < 1.0; }
bool Intersect(const Vec2& a, const Line& b) noexcept { return SegmentDistanceSq(a, b) < 1.0; }
bool Intersect(const Vec2& a, const Rect& b) noexcept { return InRectHalfOpen(a, RectF(b)); }
bool Intersect(const Vec2& a, const RectF& b) noexcept { return InRectHalfOpen(a, b); }
bool Intersect(const Vec2& a, const Circle& b) noexcept { return InCircle(a, b); }
bool Intersect(const Vec2& a, const Ellipse& b) noexcept { return InEllipse(a, b); }
bool Intersect(const Vec2& a, const Triangle& b) noexcept { return InTriangle(a, b); }
bool Intersect(const Vec2& a, const Quad& b) noexcept { return InQuad(a, b); }
bool Intersect(const Vec2& a, const RoundRect& b) noexcept { return InRoundRect(a, b); }

// ---- segments -----------------------------------------------------------------------------

bool Intersect(const Line& a, const Line& b) noexcept { return SegmentSegment(a, b); }
bool Intersect(const Line& a, const Rect& b) noexcept { return SegmentRect(a, RectF(b)); }
bool Intersect(const Line& a, const RectF& b) noexcept { return SegmentRect(a, b); }
bool Intersect(const Line& a, const Circle& b) noexcept { return SegmentCircle(a, b); }
bool Intersect(const Line& a, const Ellipse& b) noexcept { return SegmentEllipse(a, b); }
bool Intersect(const Line& a, const Triangle& b) noexcept { return SegmentTriangle(a, b); }
bool Intersect(const Line& a, const Quad& b) noexcept { return SegmentQuad(a, b); }
bool Intersect(const Line& a, const RoundRect& b) noexcept {
    // A segment that only cuts off a corner passes the bounds but no part: for a 100 x 100 shape
    // at the origin with radius 20, (0, 5)-(5, 0) stays about 24.7 from the corner's centre (20,
    // 20).
    return TestRoundRect(
        b, [&](const RectF& r) { return SegmentRect(a, r); }, [&](const Circle& c) { return SegmentCircle(a, c); });
}

// ---- rectangles ---------------------------------------------------------------------------

bool Intersect(const Rect& a, const Rect& b) noexcept {
    // Widened so that far-off rectangles cannot overflow the sums.
    const auto w = [](int32 v) { return static_cast<int64_t>(v); };
    // The int64 left operand widens each sum: 2000000000 + 1000000000 would not fit in int32.
    // Shared edges do not count, as in RectsOverlap.
    return w(a.x) < w(b.x) + b.w && w(b.x) < w(a.x) + a.w && w(a.y) < w(b.y) + b.h && w(b.y) < w(a.y) + a.h;
}
bool Intersect(const Rect& a, const RectF& b) noexcept { return Intersect(RectF(a), b); }
bool Intersect(const Rect& a, const Circle& b) noexcept { return RectCircle(RectF(a), b); }
bool Intersect(const Rect& a, const Triangle& b) noexcept { return RectTriangle(RectF(a), Corners(b)); }
bool Intersect(const Rect& a, const Quad& b) noexcept { return RectQuad(RectF(a), b); }
bool Intersect(const Rect& a, const RoundRect& b) noexcept { return Intersect(RectF(a), b); }

bool Intersect(const RectF& a, const RectF& b) noexcept { return RectsOverlap(a.x, a.y, a.w, a.h, b.x, b.y, b.w, b.h); }
bool Intersect(const RectF& a, const Circle& b) noexcept { return RectCircle(a, b); }
bool Intersect(const RectF& a, const Triangle& b) noexcept { return RectTriangle(a, Corners(b)); }
bool Intersect(const RectF& a, const Quad& b) noexcept { return RectQuad(a, b); }
bool Intersect(const RectF& a, const RoundRect& b) noexcept {
    // The strict test on the bounds runs first, so a rectangle that merely touches the side is
    // rejected before RectCircle, which counts contact, could accept it.
    return TestRoundRect(
        b, [&](const RectF& r) { return Intersect(a, r); }, [&](const Circle& c) { return RectCircle(a, c); });
}

// ---- circles ------------------------------------------------------------------------------

bool Intersect(const Circle& a, const Rect& b) noexcept { return RectCircle(RectF(b), a); }
bool Intersect(const Circle& a, const Circle& b) noexcept { return CircleCircle(a, b); }
bool Intersect(const Circle& a, const Triangle& b) noexcept { return CircleTriangle(a, b.p0, b.p1, b.p2); }
bool Intersect(const Circle& a, const Quad& b) noexcept { return CircleQuad(a, b); }
bool Intersect(const Circle& a, const RoundRect& b) noexcept {
    return TestRoundRect(
        b, [&](const RectF& r) { return RectCircle(r, a); }, [&](const Circle& c) { return CircleCircle(a, c); });
}
bool Intersect(const Circle& a, const LineString& b) noexcept {
    // Stops at the first segment that touches; a string without segments meets nothing.
    for (uint32 i = 0; i < b.num_lines(); ++i) {
        if (SegmentCircle(b.line(i), a)) return true;
    }
    return false;
}

// ---- triangles and quads ------------------------------------------------------------------

bool Intersect(const Triangle& a, const Triangle& b) noexcept { return TrianglesOverlap(Corners(a), Corners(b)); }
bool Intersect(const Triangle& a, const Quad& b) noexcept { return TriangleQuad(Corners(a), b); }
bool Intersect(const Triangle& a, const RoundRect& b) noexcept {
    return TestRoundRect(
        b, [&](const RectF& r) { return RectTriangle(r, Corners(a)); },
        [&](const Circle& c) { return CircleTriangle(c, a.p0, a.p1, a.p2); });
}

bool Intersect(const Quad& a, const Rect& b) noexcept { return RectQuad(RectF(b), a); }
bool Intersect(const Quad& a, const Quad& b) noexcept {
    const auto t = AreaSplit(a);
    // TriangleQuad splits b in turn, so up to four triangle pairs are tested.
    return TriangleQuad(t[0], b) || TriangleQuad(t[1], b);
}
bool Intersect(const Quad& a, const RoundRect& b) noexcept {
    return TestRoundRect(
        b, [&](const RectF& r) { return RectQuad(r, a); }, [&](const Circle& c) { return CircleQuad(c, a); });
}

// ---- rounded rectangles -------------------------------------------------------------------

bool Intersect(const RoundRect& a, const Rect& b) noexcept { return Intersect(RectF(b), a); }
bool Intersect(const RoundRect& a, const RectF& b) noexcept { return Intersect(b, a); }
bool Intersect(const RoundRect& a, const Circle& b) noexcept { return Intersect(b, a); }
bool Intersect(const RoundRect& a, const Triangle& b) noexcept { return Intersect(b, a); }
bool Intersect(const RoundRect& a, const Quad& b) noexcept { return Intersect(b, a); }
bool Intersect(const RoundRect& a, const RoundRect& b) noexcept {
    // Needed beyond speed: corner circles count contact, so without it two shapes side by side
    // with a common edge could meet.
    if (!Intersect(a.rect(), b.rect())) return false;
    const RoundRectParts other = Decompose(b);
    // Each part of b is tested against the whole of a, and the called overload splits a itself.
    if (Intersect(other.inner1, a) || Intersect(other.inner2, a)) return true;
    return std::any_of(other.corners.begin(), other.corners.end(),
                       [&](const Circle& c) { return Intersect(c, a); });
}

// ---- containment --------------------------------------------------------------------------

bool Contains(const RectF& a, const Point& b) noexcept { return InRectHalfOpen(ToVec2(b), a); }
bool Contains(const RectF& a, const Vec2& b) noexcept { return InRectHalfOpen(b, a); }
// A rectangle is convex, so both ends inside keep the whole segment inside; the same reasoning
// covers the corners of triangles and quads below.
bool Contains(const RectF& a, const Line& b) noexcept { return InRectHalfOpen(b.begin, a) && InRectHalfOpen(b.end, a); }
bool Contains(const RectF& a, const Rect& b) noexcept { return Contains(a, RectF(b)); }
bool Contains(const RectF& a, const RectF& b) noexcept {
    // Closed on all sides, so a rectangle contains itself, although the segment between its
    // opposite corners fails the half-open point test.
    return a.x <= b.x && a.y <= b.y && a.x + a.w >= b.x + b.w && a.y + a.h >= b.y + b.h;
}
bool Contains(const RectF& a, const Circle& b) noexcept {
    // The centre must lie in the rectangle shrunk by the radius on each side. For (0, 0, 10, 10)
    // and radius 2 it may range from 2 up to but not including 8, so touching the left or top edge
    // is allowed, touching the right or bottom is not.
    return InRectHalfOpen(Vec2(b.x, b.y), RectF(a.x + b.r, a.y + b.r, a.w - 2 * b.r, a.h - 2 * b.r));
}
// Uses the closed rectangle test on the bounds, so semi-axes of 5 centred in a 10 x 10 rectangle
// are contained, while a Circle of radius 5 there is not.
bool Contains(const RectF& a, const Ellipse& b) noexcept { return Contains(a, RectF(b.x - b.a, b.y - b.b, 2 * b.a, 2 * b.b)); }
bool Contains(const RectF& a, const Triangle& b) noexcept {
    return InRectHalfOpen(b.p0, a) && InRectHalfOpen(b.p1, a) && InRectHalfOpen(b.p2, a);
}
bool Contains(const RectF& a, const Quad& b) noexcept {
    return InRectHalfOpen(b.p0, a) && InRectHalfOpen(b.p1, a) && InRectHalfOpen(b.p2, a) && InRectHalfOpen(b.p3, a);
}
bool Contains(const RectF& a, const RoundRect& b) noexcept { return Contains(a, b.rect()); }
bool Contains(const RectF& a, const LineString& b) noexcept {
    return std::all_of(b.begin(), b.end(), [&](const Vec2& p) { return InRectHalfOpen(p, a); });
}

} // namespace hvn
