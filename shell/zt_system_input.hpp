#pragma once
// The input source of the running player: the keyboard's held keys as the window's pump keeps
// them, and pads 0 to 3 from the engine's XInput and joystick records (absent without them).
#include "shell/zt_pad_state.hpp"

namespace hvn {
struct XInputController;
struct GamepadController;
} // namespace hvn

// The engine's records of pad 0 to 3; null without the engine, without that pad subsystem (the
// headless runner's engine has none) or for another pad number.
const hvn::XInputController* ZT_XInputRecord(std::int32_t pad);
const hvn::GamepadController* ZT_GamepadRecord(std::int32_t pad);

class ZT_SYSTEM_INPUT final : public ZT_INPUT_SOURCE {
public:
    bool KeyHeld(std::int32_t virtualKey) const override;
    // The engine's main window has the input focus; without an engine window (the headless
    // runner) the player counts as in front.
    bool IsForeground() const override;
    ZT_XPAD_STATE XInputPad(std::int32_t pad) const override;
    ZT_JOYPAD_STATE JoystickPad(std::int32_t pad) const override;
};
