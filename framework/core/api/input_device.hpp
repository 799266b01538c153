/*
 * Device kinds of a Key; the number leads its packed value.
 */
#pragma once
#include "framework/core/base/types.hpp"

namespace hvn {

enum class InputDevice : uint8 {
    Undefined = 0,
    Keyboard = 1,
    Mouse = 2,
    Gamepad = 3,
    XInput = 4,
};

} // namespace hvn
