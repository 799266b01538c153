#pragma once
// Mesh2D: vertices and 16-bit triangle indices local to the mesh (index 0 is the first vertex).
#include "framework/core/array.hpp"
#include "framework/core/types.hpp"
#include "framework/math/vertex2d.hpp"

namespace hvn {

struct Mesh2D {
    Array<Vertex2D> vertices;
    Array<uint16> indices;
};

} // namespace hvn
