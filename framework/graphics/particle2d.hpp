#pragma once
// Particle2D: one record drawn as a textured square by Vertex2DBuilder::BuildTexturedParticles.
// The builder reads the position, the colour and size parameters, the rotation and A, B; the
// other fields belong to whoever moves the particles.
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector4d.hpp"

namespace hvn {

struct Particle2D {
    Float2 pos;
    Float2 velocity;         // not read by the builder
    Float4 colorParameters;  // handed to the colour function
    float sizeParameter = 0; // handed to the size function
    float rotation = 0;      // radians
    float angularVelocity = 0; // not read by the builder
    float a = 0;             // parameters of both functions
    float b = 0;
};
static_assert(sizeof(Particle2D) == 13 * 4);

} // namespace hvn
