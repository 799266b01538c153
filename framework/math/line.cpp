/*
 * Measures, stretches and intersects a segment and writes it as text. Apart from the bounding box
 * and the text, the results are built from vector(), and its length is tested for zero before it
 * is used as a divisor. The segment itself is not changed.
 */
#include "framework/math/line.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/math/tuple_text.hpp"

namespace hvn {
namespace {

constexpr double LineParallelEpsilon = 1e-10;

} // namespace

Vec2 Line::closest(const Vec2& pos) const noexcept {
    const Vec2 d = vector();
    const double length = d.length();
    if (length == 0) return begin;
    const Vec2 u = d / length;
    // u has length 1, so t is a distance along the segment and is compared with length, not with
    // 1.
    const double t = (pos - begin).dot(u);
    if (t < 0) return begin;
    if (t > length) return end;
    return begin + u * t;
}

RectF Line::boundingRect() const noexcept {
    const double minX = std::min(begin.x, end.x);
    const double minY = std::min(begin.y, end.y);
    return {minX, minY, std::max(begin.x, end.x) - minX, std::max(begin.y, end.y) - minY};
}

Line Line::stretched(double length) const noexcept {
    Vec2 d = vector();
    const double current = d.length();
    if (current != 0) d = d * length / current;
    return {begin - d, end + d};
}

Line Line::stretched(double a, double b) const noexcept {
    const Vec2 d = vector();
    const double length = d.length();
    if (length == 0) return *this;
    const Vec2 u = d / length;
    return {begin - u * a, end + u * b};
}

Optional<Vec2> Line::intersectsAt(const Line& other) const noexcept {
    const Vec2 r = vector();
    const Vec2 q = other.vector();
    const Vec2 w = other.begin - begin;
    const double c = r.cross(q);
    if (std::abs(c) >= LineParallelEpsilon) {
        // Solves begin + r * t = other.begin + q * s. For (0, 0)-(4, 0) and (1, -1)-(1, 3), c is
        // 16 and t and s are both 4 / 16, which gives (1, 0).
        const double t = w.cross(q) / c;
        const double s = w.cross(r) / c;
        if (0 <= t && t <= 1 && 0 <= s && s <= 1) return begin + r * t;
        return none;
    }
    // The test is negated so that a NaN cross product also gives none.
    if (!(std::abs(w.cross(r)) < LineParallelEpsilon)) return none;
    // Collinear: they overlap when either begin projects into the other segment.
    const double wr = w.dot(r);
    const double pq = (begin - other.begin).dot(q);
    if ((0 <= wr && wr <= r.dot(r)) || (0 <= pq && pq <= q.dot(q))) {
        // NaN is unequal to itself, so a caller has to detect this result with isnan, not with ==.
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return Vec2(nan, nan);
    }
    return none;
}

void Formatter(FormatData& data, const Line& value) {
    const Vec2 points[2] = {value.begin, value.end};
    detail::AppendVec2Tuple(data, points, 2, data.decimalPlaces);
}

} // namespace hvn
