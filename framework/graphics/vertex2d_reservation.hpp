#pragma once
// Room handed out by the sprite batch for one shape: where to write its vertices and indices, and
// the number of its first vertex within the current batch (add it to every index written).
#include "framework/core/base/types.hpp"
#include "framework/math/vertex2d.hpp"

namespace hvn {

struct Vertex2DReservation {
    Vertex2D* vertices = nullptr;  // null when the batch refused
    uint16* indices = nullptr;
    uint16 baseIndex = 0;
};

} // namespace hvn
