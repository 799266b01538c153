#pragma once
// hvn::Key: one key of one input device, with its state in the current frame.
#include "framework/core/api/input_device.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

struct Key {
    InputDevice device = InputDevice::Undefined;
    // Keyboard: virtual-key code; mouse: button 0 to 7; gamepad / XInput: button number.
    uint8 code = 0;
    // The gamepad or controller number; 0 for keyboard and mouse.
    uint8 userIndex = 0;

    constexpr Key() noexcept = default;
    constexpr Key(InputDevice device, uint8 code, uint8 userIndex = 0) noexcept
        : device(device), code(code), userIndex(userIndex) {}

    // Went down in this frame / held now / released in this frame / held for how long.
    bool down() const;
    bool pressed() const;
    bool up() const;
    Duration pressedDuration() const;

    // The display name, e.g. "A", "MouseLeft", "Gamepad-Button3".
    String name() const;

    constexpr uint32 asUint32() const noexcept {
        return static_cast<uint32>(device) << 24 | static_cast<uint32>(userIndex) << 16 | static_cast<uint32>(code) << 8;
    }
    friend constexpr bool operator==(const Key&, const Key&) noexcept = default;
};

} // namespace hvn
