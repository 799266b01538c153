/*
 * Reads the wheel state from the engine's mouse subsystem on each call, falling back to a default
 * MouseWheel when the engine or that subsystem is absent.
 */
#include "framework/core/api/mouse.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"

namespace hvn::Mouse {

namespace {

MouseWheel CurrentWheel() {
    const HalvernEngine* engine = HalvernEngine::instance;
    const IHalvernMouse* mouse = engine ? engine->getMouse() : nullptr;
    return mouse ? mouse->wheel() : MouseWheel{};
}

} // namespace

double Wheel() { return CurrentWheel().vertical; }
double WheelH() { return CurrentWheel().horizontal; }

} // namespace hvn::Mouse
