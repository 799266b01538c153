#pragma once
// The points of an initialisation list "{repeat Vec2}": the engine's buffer holds a 32-bit count
// followed by that many Vec2 values, which may sit on a 4-byte boundary only.
#include <cstdint>
#include <cstring>

#include "framework/core/base/array.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn::detail {

inline Array<Vec2> PointsFromList(const void* listBuffer) {
    const auto* bytes = static_cast<const unsigned char*>(listBuffer);
    std::uint32_t count = 0;
    std::memcpy(&count, bytes, sizeof(count));
    Array<Vec2> points(count);
    if (count != 0) std::memcpy(static_cast<void*>(points.data()), bytes + sizeof(count), count * sizeof(Vec2));
    return points;
}

} // namespace hvn::detail
