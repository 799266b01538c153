#pragma once
// Internal: corner arithmetic shared by the rectangles, triangles and quads.
#include <array>
#include <cstddef>

#include "framework/core/values/vector2d.hpp"

namespace hvn::detail {

// p rotated about the pivot by the angle whose sine and cosine are given: the offset (dx, dy)
// becomes (dx cos - dy sin, dx sin + dy cos), clockwise on screen for a positive angle.
constexpr Vec2 RotatedAbout(const Vec2& p, const Vec2& pivot, double s, double c) noexcept {
    const double dx = p.x - pivot.x;
    const double dy = p.y - pivot.y;
    return {dx * c - dy * s + pivot.x, dx * s + dy * c + pivot.y};
}

// The corners of a closed polygon (a triangle or a quad) after every edge has been moved by `size`
// along its normal (dy, -dx), outward for corners running clockwise on screen. New corner i is
// where the moved edges (i - 1 -> i) and (i -> i + 1) cross, taken as infinite lines; parallel
// neighbours give non-finite coordinates. A zero-length edge does not move.
template <std::size_t N>
std::array<Vec2, N> StretchedCorners(const std::array<Vec2, N>& corners, double size) noexcept {
    struct Edge {
        Vec2 from;
        Vec2 dir;
    };
    std::array<Edge, N> edges;
    for (std::size_t i = 0; i < N; ++i) {
        const Vec2 d = corners[(i + 1) % N] - corners[i];
        const double length = d.length();
        const Vec2 offset = (length == 0) ? Vec2(0, 0) : Vec2(d.y, -d.x) * (size / length);
        edges[i] = {corners[i] + offset, d};
    }
    std::array<Vec2, N> out;
    for (std::size_t i = 0; i < N; ++i) {
        const Edge& e = edges[(i + N - 1) % N];
        const Edge& f = edges[i];
        const double t = (f.from - e.from).cross(f.dir) / e.dir.cross(f.dir);
        out[i] = e.from + e.dir * t;
    }
    return out;
}

} // namespace hvn::detail
