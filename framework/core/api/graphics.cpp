/*
 * Forwards frame-rate and display calls straight to the engine's graphics subsystem. The engine
 * and its graphics subsystem must exist before any of these calls, as both pointers are used
 * without a test and there is no fallback value.
 */
#include "framework/core/api/graphics.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/graphics.hpp"

namespace hvn {

void Graphics::SetTargetFrameRateHz(const Optional<double>& rate) {
    HalvernEngine::instance->getGraphics()->setTargetFrameRateHz(rate);
}

Optional<double> Graphics::GetTargetFrameRateHz() {
    return HalvernEngine::instance->getGraphics()->getTargetFrameRateHz();
}

double Graphics::GetDPIScaling() {
    return HalvernEngine::instance->getGraphics()->getDPIScaling();
}

double Graphics::GetDisplayRefreshRateHz() {
    return HalvernEngine::instance->getGraphics()->getDisplayRefreshRateHz();
}

void Graphics::SkipClearScreen() {
    HalvernEngine::instance->getGraphics()->skipClearScreen();
}

} // namespace hvn
