#include "framework/math/round_rect_outline.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/math/corner_quality.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn::detail {

Array<Vec2> RoundRectOutline(const RoundRect& rr, double offset, double scale) {
    const double radius = std::min({rr.w * 0.5, rr.h * 0.5, rr.r < 0 ? 0.0 : rr.r});
    const double R = radius + offset;
    const int32 n = CornerQuality(scale * R);

    // The top-right quarter arc about the origin, from the top (0, -R) to the right (R, 0).
    Array<Vec2> arc(static_cast<std::size_t>(n));
    for (int32 i = 0; i < n; ++i) {
        const double theta = i * (std::numbers::pi / 2) / (n - 1);
        arc[i] = {R * std::sin(theta), -R * std::cos(theta)};
    }

    const double left = rr.x + radius;
    const double right = rr.x + rr.w - radius;
    const double top = rr.y + radius;
    const double bottom = rr.y + rr.h - radius;
    // With a straight side of length 0 the last point of an arc would repeat the next one's first.
    const int32 dropH = (rr.h * 0.5 == R) ? 1 : 0;
    const int32 dropW = (rr.w * 0.5 == R) ? 1 : 0;

    Array<Vec2> points;
    points.reserve(static_cast<std::size_t>(4 * n));
    for (int32 i = 0; i < n - dropH; ++i) points.emplace_back(right + arc[i].x, top + arc[i].y);
    for (int32 j = n - 1; j >= dropW; --j) points.emplace_back(right + arc[j].x, bottom - arc[j].y);
    for (int32 i = 0; i < n - dropH; ++i) points.emplace_back(left - arc[i].x, bottom - arc[i].y);
    for (int32 j = n - 1; j >= dropW; --j) points.emplace_back(left - arc[j].x, top + arc[j].y);
    return points;
}

Array<Vec2> RoundRectOutline(const RoundRect& rr, double offset) {
    return RoundRectOutline(rr, offset, MaxScalingOrOne());
}

} // namespace hvn::detail
