/*
 * Passes a polyline to the 2D renderer in one call while its count fits in 16 bits, and otherwise
 * in overlapping open pieces, with the closing edge sent last on its own.
 */
#include "framework/math/shape_draw.hpp"

#include <algorithm>
#include <limits>

namespace hvn::detail {

void AddLineString(const LineStyle& style, const Vec2* points, std::size_t count, double thickness, bool inner,
                   const ColorF& color, bool isClosed, const Optional<Float2>& offset) {
    if (count < 2) return;
    IHalvernRenderer2D& renderer = Renderer2D();
    const float t = static_cast<float>(thickness);
    const Float4 c = color.toFloat4();
    constexpr std::size_t MaxPoints = std::numeric_limits<uint16>::max();
    if (count <= MaxPoints) {
        renderer.addLineString(style, points, static_cast<uint16>(count), offset, t, inner, c, isClosed);
        return;
    }
    // Stepping one less than the piece size repeats the joint point: 70000 points go as 0..65534
    // and 65534..69999. Pieces stay open, since closing one would join its own ends.
    for (std::size_t start = 0; start + 1 < count; start += MaxPoints - 1) {
        const std::size_t n = std::min(MaxPoints, count - start);
        renderer.addLineString(style, points + start, static_cast<uint16>(n), offset, t, inner, c, false);
    }
    if (isClosed) {
        const Vec2 closing[2] = {points[count - 1], points[0]};
        renderer.addLineString(style, closing, 2, offset, t, inner, c, false);
    }
}

} // namespace hvn::detail
