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

} // namespace hvn::test
