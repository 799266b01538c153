/*
 * Draws a whole mesh, plain or textured, by giving the renderer index 0 and the full index count.
 */
#include "framework/math/mesh2d.hpp"

#include "framework/math/shape_draw.hpp"

namespace hvn {

void Mesh2D::draw() const { detail::Renderer2D().addSprite(*this, 0, static_cast<uint32>(indices.size())); }

void Mesh2D::draw(const Texture& texture) const {
    detail::Renderer2D().addSprite(texture, *this, 0, static_cast<uint32>(indices.size()));
}

} // namespace hvn
