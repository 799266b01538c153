#pragma once
// ScopedViewport2D: sets the 2D viewport for its lifetime and puts back the one it found.
#include "framework/core/base/optional.hpp"
#include "framework/core/values/rect.hpp"

namespace hvn {

class ScopedViewport2D {
public:
    // Saves nothing, so it restores nothing.
    ScopedViewport2D() = default;
    // none: the whole target.
    explicit ScopedViewport2D(const Optional<Rect>& viewport);
    ScopedViewport2D(const Point& pos, const Point& size);
    ScopedViewport2D(const Point& pos, int32 w, int32 h);
    ScopedViewport2D(int32 x, int32 y, const Point& size);
    ScopedViewport2D(int32 x, int32 y, int32 w, int32 h);
    ~ScopedViewport2D();
    ScopedViewport2D(const ScopedViewport2D&) = delete;
    ScopedViewport2D& operator=(const ScopedViewport2D&) = delete;

private:
    bool m_active = false;
    Optional<Rect> m_saved;
};

} // namespace hvn
