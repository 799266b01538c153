#pragma once
// Shape records for tests of physics bodies.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "QD/qd_object_shape.hpp"

namespace hvn::test {

// A shape record: type, centre, and up to eight (SX, SY) pairs; NUM is the number of pairs.
inline QD_OBJECT_SHAPE ShapeOf(std::int32_t type, std::int32_t x, std::int32_t y,
                               std::initializer_list<std::pair<std::int32_t, std::int32_t>> points) {
    QD_OBJECT_SHAPE s;
    s.TYPE = type;
    s.X = x;
    s.Y = y;
    s.NUM = static_cast<std::int32_t>(points.size());
    std::int32_t i = 0;
    for (const auto& [px, py] : points) {
        s.SX[i] = px;
        s.SY[i] = py;
        ++i;
    }
    return s;
}

// A 4 x 4 square with a spike of no width out to x = 784,520 pixels, its first vertex the spike's
// tip, 18 pixels right of and 47 above the body's origin: its fan of triangles spans 24 km for 16
// square pixels, so the inertia about its centre is rounding left over, above 0 at density 1 and
// below at density 3, where Box2D's b2Body::ResetMassData asserted.
inline QD_OBJECT_SHAPE SpikedSquare() {
    return ShapeOf(QD_OBJECT_SHAPE::kPolygon, 18, -47, {{784520, 0}, {1, 0}, {5, 0}, {5, 4}, {1, 4}, {1, 0}});
}

} // namespace hvn::test
