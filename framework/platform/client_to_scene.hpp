#pragma once
// A client-area position in the scene's coordinates through the renderer's letterbox fit, for the
// input that the window reports in client pixels (cursor, drops). Unchanged while the engine has
// no window or renderer to fit with. Application thread.
#include "framework/core/api/scene.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn::detail {

inline Vec2 FitClientToScene(const Vec2& client) {
    const HalvernEngine* engine = HalvernEngine::instance;
    if (!engine || !engine->getWindow() || !engine->getRenderer2D()) return client;
    return Scene::ClientToScene(client);
}

} // namespace hvn::detail
