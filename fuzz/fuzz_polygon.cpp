// Polygons built from arbitrary points (NaN, infinities, repeats, self-crossings and holes
// anywhere included), then measured, hit-tested, transformed, simplified, joined and buffered
// under ASan and UBSan. The triangulation must end and stay within its vertex buffer.
#include <cstdint>
#include <cstring>

#include "framework/math/intersect.hpp"
#include "framework/math/polygon.hpp"

namespace {

volatile double g_sink;

// Byte 0: flags (bit 0 checks validity); byte 1: hole count (0-3); byte 2: the share of points in
// the outer ring; the rest: float pairs.
hvn::Polygon Build(const std::uint8_t* data, std::size_t size, hvn::Array<hvn::Vec2>& points) {
    const bool check = (data[0] & 1) != 0;
    const std::size_t holeCount = data[1] % 4;
    const std::size_t count = (size - 3) / 8;
    for (std::size_t i = 0; i < count; ++i) {
        float xy[2];
        std::memcpy(xy, data + 3 + 8 * i, sizeof xy);
        points.emplace_back(xy[0], xy[1]);
    }
    const std::size_t outerCount = holeCount == 0 ? count : count * (data[2] % 128 + 128) / 256;
    hvn::Array<hvn::Vec2> outer(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(outerCount));
    hvn::Array<hvn::Array<hvn::Vec2>> holes(holeCount);
    for (std::size_t i = outerCount; i < count; ++i) holes[i % holeCount].push_back(points[i]);
    return hvn::Polygon(outer, holes, check);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    hvn::Array<hvn::Vec2> points;
    hvn::Polygon polygon = Build(data, size, points);
    double sum = polygon.area() + polygon.perimeter();
    for (hvn::uint32 i = 0; i < polygon.num_triangles(); ++i) sum += polygon.triangle(i).area();
    for (hvn::uint16 index : polygon.indices()) {
        if (index >= polygon.vertices().size()) __builtin_trap();
    }
    const hvn::Vec2 probe = points.empty() ? hvn::Vec2(0, 0) : points.back();
    sum += polygon.intersects(probe) + polygon.intersects(hvn::Circle(probe, 3)) +
           polygon.intersects(hvn::Line(probe, hvn::Vec2(0, 0))) + hvn::RectF(-100, -100, 200, 200).contains(polygon);
    const hvn::Polygon moved = polygon.movedBy(1, 2);
    sum += polygon.intersects(moved);
    sum += polygon.centroid().x + polygon.calculateConvexHull().area() + polygon.simplified(1.0).area();
    sum += polygon.rotated(0.5).scaled(2).transformed(0.6, 0.8, probe).area();
    // Boolean operations and buffers cost far more per point; keep them to small inputs.
    if (points.size() <= 64) {
        hvn::Polygon joined = polygon;
        sum += joined.append(moved);
        sum += polygon.calculateBuffer(2).area() + polygon.calculateRoundBuffer(-1).area();
        sum += hvn::LineString(points).calculateBuffer(1.5, data[2] % 32).area();
        sum += hvn::Polygon::Repair(polygon.outer(), polygon.holes()).size();
    }
    g_sink = sum;
    return 0;
}
