/*
 * Computes the bounding box, the Catmull-Rom curves and the text of a polyline. Both curve methods
 * first copy the points into a list with extra neighbours at the ends, and Spline then samples
 * that list, so one loop serves open and closed curves.
 */
#include "framework/math/line_string.hpp"

#include <algorithm>

#include "framework/math/tuple_text.hpp"

namespace hvn {
namespace {

// Catmull-Rom over the extended list: segment i runs from e[i] to e[i + 1] with the neighbours
// e[i - 1] and e[i + 2]; the last segment also takes its end sample.
LineString Spline(const Array<Vec2>& e, int32 interpolation) {
    const int32 k = std::max(interpolation, 1);
    const std::size_t m = e.size();
    LineString out;
    // m - 3 is unsigned, so the list must not be shorter than 3; the callers pass at least 4
    // entries. Three open points give m = 5, hence 2 segments and 49 points at k = 24.
    out.reserve((m - 3) * static_cast<std::size_t>(k) + 1);
    for (std::size_t i = 1; i <= m - 3; ++i) {
        // The halves add up to (e[i + 1] - e[i - 1]) / 2, so neighbouring segments share the
        // tangent at their common point.
        const Vec2 tangent1 = (e[i] - e[i - 1]) * 0.5 + (e[i + 1] - e[i]) * 0.5;
        const Vec2 tangent2 = (e[i + 2] - e[i + 1]) * 0.5 + (e[i + 1] - e[i]) * 0.5;
        // In 64 bits: k + 1 overflows at the largest interpolation.
        const int64 samples = (i == m - 3) ? int64{k} + 1 : k;
        for (int64 j = 0; j < samples; ++j) {
            const double t = static_cast<double>(j) / k;
            const double t2 = t * t;
            const double t3 = t2 * t;
            const double h00 = 2 * t3 - 3 * t2 + 1;
            const double h10 = t3 - 2 * t2 + t;
            const double h01 = 3 * t2 - 2 * t3;
            const double h11 = t3 - t2;
            out.push_back(tangent1 * h10 + e[i] * h00 + tangent2 * h11 + e[i + 1] * h01);
        }
    }
    return out;
}

} // namespace

RectF LineString::calculateBoundingRect() const noexcept {
    if (empty()) return {};
    double minX = front().x;
    double maxX = minX;
    double minY = front().y;
    double maxY = minY;
    for (const Vec2& p : *this) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

LineString LineString::catmullRom(int32 interpolation) const {
    if (size() < 2) return *this;
    Array<Vec2> e;
    e.reserve(size() + 2);
    // Doubling an end point makes its outer difference zero, so the tangent there is half the
    // adjoining segment.
    e.push_back(front());
    e.insert(e.end(), begin(), end());
    e.push_back(back());
    return Spline(e, interpolation);
}

LineString LineString::catmullRomClosed(int32 interpolation) const {
    if (size() < 2) return *this;
    Array<Vec2> e;
    e.reserve(size() + 3);
    // Points A, B, C become C, A, B, C, A, B: three segments, the last running from C back to A,
    // with tangents that wrap around.
    e.push_back(back());
    e.insert(e.end(), begin(), end());
    e.push_back((*this)[0]);
    e.push_back((*this)[1]);
    return Spline(e, interpolation);
}

void Formatter(FormatData& data, const LineString& value) {
    detail::AppendVec2Tuple(data, value.data(), value.size(), 5);
}

} // namespace hvn
