#pragma once
// Gamepads read through the joystick interface: 16 records, one per joystick identifier.
#include "framework/core/api/key.hpp"
#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

// Key codes of a gamepad beyond its buttons: the point-of-view hat's directions.
inline constexpr uint8 GamepadPOVUp = 0x80;
inline constexpr uint8 GamepadPOVRight = 0x81;
inline constexpr uint8 GamepadPOVDown = 0x82;
inline constexpr uint8 GamepadPOVLeft = 0x83;

struct GamepadInfo {
    uint32 index = 0;
    uint32 vendorID = 0;
    uint32 productID = 0;
    String name;
};

// The state of one gamepad, kept by the gamepad subsystem and refreshed every frame.
struct GamepadController {
    uint32 index = 0;
    // Normalised to -1..1: X, Y, then Z, R, U, V as far as the device has them.
    Array<double> axes{0.0, 0.0};
    // One key per button the device reports.
    Array<Key> buttons;
    Key povUp, povDown, povLeft, povRight;

    explicit GamepadController(uint32 index)
        : index(index),
          povUp(InputDevice::Gamepad, GamepadPOVUp, static_cast<uint8>(index)),
          povDown(InputDevice::Gamepad, GamepadPOVDown, static_cast<uint8>(index)),
          povLeft(InputDevice::Gamepad, GamepadPOVLeft, static_cast<uint8>(index)),
          povRight(InputDevice::Gamepad, GamepadPOVRight, static_cast<uint8>(index)) {}

    bool isConnected() const;
};

// The record of gamepad `index` (0 to 15). Throws Error without a running engine or for an
// index beyond 15.
GamepadController& Gamepad(size_t index);

} // namespace hvn
