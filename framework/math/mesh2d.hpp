#pragma once
// Mesh2D: vertices and 16-bit triangle indices local to the mesh (index 0 is the first vertex).
//
// The draw members hand the whole mesh to the engine's 2D renderer (mesh2d.cpp).
#include <cstddef>

#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/math/vertex2d.hpp"

namespace hvn {

class Texture;

struct Mesh2D {
    Array<Vertex2D> vertices;
    Array<uint16> indices;

    Mesh2D() = default;
    // Both arrays at these sizes, every byte zero.
    Mesh2D(std::size_t vertexCount, std::size_t indexCount) : vertices(vertexCount), indices(indexCount) {}

    // Every triangle, untextured or with the texture.
    void draw() const;
    void draw(const Texture& texture) const;
};

} // namespace hvn
