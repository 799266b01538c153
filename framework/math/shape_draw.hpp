#pragma once
// Internal: how the shapes reach the engine's 2D renderer.
#include <cstddef>

#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/core/values/color.hpp"

namespace hvn::detail {

inline IHalvernRenderer2D& Renderer2D() { return *HalvernEngine::instance->getRenderer2D(); }

// The renderer's current maximum scale, or 1 without an engine or renderer: outlines also make
// polygons and paint into images, which need none.
inline double MaxScalingOrOne() {
    IHalvernRenderer2D* renderer = HalvernEngine::instance ? HalvernEngine::instance->getRenderer2D() : nullptr;
    return renderer ? renderer->getMaxScaling() : 1.0;
}

// Hands a polyline to the renderer's line-string operation. Fewer than 2 points
// draw nothing. The renderer takes at most 65535 points per call, so a longer polyline goes in
// consecutive pieces that share their end points (and, when closed, a last piece from the final
// point back to the first) instead of being cut short.
// `offset`, when given, is added to every point by the renderer.
void AddLineString(const LineStyle& style, const Vec2* points, std::size_t count, double thickness, bool inner,
                   const ColorF& color, bool isClosed, const Optional<Float2>& offset = none);

} // namespace hvn::detail
