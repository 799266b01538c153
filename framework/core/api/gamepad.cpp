/*
 * Reaches the gamepad subsystem for a pad's record and connection; isConnected answers false
 * without an engine or subsystem, whereas Gamepad() requires both.
 */
#include "framework/core/api/gamepad.hpp"

#include "framework/core/engine/input_subsystem.hpp"

namespace hvn {

bool GamepadController::isConnected() const {
    const HalvernEngine* engine = HalvernEngine::instance;
    const IHalvernGamepad* gamepad = engine ? engine->getGamepad() : nullptr;
    return gamepad && gamepad->isConnected(index);
}

GamepadController& Gamepad(size_t index) {
    return detail::RequireSubsystem(&HalvernEngine::getGamepad, U"Gamepad()").getState(index);
}

} // namespace hvn
