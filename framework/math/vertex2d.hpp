#pragma once
// Vertex2D: one vertex of the 2D renderer's geometry, as the vertex shader reads it (32 bytes).
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector4d.hpp"

namespace hvn {

struct Vertex2D {
    Float2 pos;
    // Texture coordinate; untextured shapes leave it as it was.
    Float2 tex;
    // Straight (not premultiplied) RGBA.
    Float4 color;
};
static_assert(sizeof(Vertex2D) == 32);

} // namespace hvn
