/*
 * Saves the current 2D viewport, sets another and restores the saved one on destruction. The
 * rectangle forms all funnel into the Optional constructor, so saving happens in one place.
 */
#include "framework/graphics/scoped_viewport2d.hpp"

#include "framework/graphics/graphics2d.hpp"

namespace hvn {

// The initialiser list reads the old viewport before the body replaces it.
ScopedViewport2D::ScopedViewport2D(const Optional<Rect>& viewport) : m_active(true), m_saved(Graphics2D::GetViewport()) {
    Graphics2D::SetViewport(viewport);
}

ScopedViewport2D::ScopedViewport2D(const Point& pos, const Point& size) : ScopedViewport2D(Rect(pos.x, pos.y, size.x, size.y)) {}

ScopedViewport2D::ScopedViewport2D(const Point& pos, int32 w, int32 h) : ScopedViewport2D(Rect(pos.x, pos.y, w, h)) {}

ScopedViewport2D::ScopedViewport2D(int32 x, int32 y, const Point& size) : ScopedViewport2D(Rect(x, y, size.x, size.y)) {}

ScopedViewport2D::ScopedViewport2D(int32 x, int32 y, int32 w, int32 h) : ScopedViewport2D(Optional<Rect>(Rect(x, y, w, h))) {}

ScopedViewport2D::~ScopedViewport2D() {
    if (m_active) Graphics2D::SetViewport(m_saved);
}

} // namespace hvn
