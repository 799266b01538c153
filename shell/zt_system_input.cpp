/*
 * Samples the keyboard, the focus and the pads at the moment of each call and keeps nothing
 * between calls. Each pad query first looks up the engine's record, which is null when the number
 * or the subsystem does not fit, and then copies that record into a fresh state struct. A pad that
 * cannot be read gives the default state and no error, so the connected field is what tells it
 * from an idle pad.
 */
#include "shell/zt_system_input.hpp"

#include <algorithm>
#include <cstddef>

#include "framework/core/api/gamepad.hpp"
#include "framework/core/api/xinput.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_interfaces.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/window.hpp"

const hvn::XInputController* ZT_XInputRecord(std::int32_t pad) {
    // The signed number is checked before the cast to size_t, where -1 would become a huge index.
    // The engine pointer is tested before it is used to ask for the subsystem.
    if (pad < 0 || pad >= ZT_PAD_COUNT || !hvn::HalvernEngine::instance ||
        hvn::HalvernEngine::instance->getXInput() == nullptr) {
        return nullptr;
    }
    return &hvn::XInput(static_cast<std::size_t>(pad));
}

const hvn::GamepadController* ZT_GamepadRecord(std::int32_t pad) {
    if (pad < 0 || pad >= ZT_PAD_COUNT || !hvn::HalvernEngine::instance ||
        hvn::HalvernEngine::instance->getGamepad() == nullptr) {
        return nullptr;
    }
    return &hvn::Gamepad(static_cast<std::size_t>(pad));
}

bool ZT_SYSTEM_INPUT::KeyHeld(std::int32_t virtualKey) const {
    // Keeps the index below within 1 to 255, so a negative code never reaches the cast.
    if (virtualKey < 1 || virtualKey > 255) {
        return false;
    }
    hvn::sys::win::KeyboardState state{};
    hvn::sys::win::GetKeyboardState(state);
    // Only the top bit counts as held: an entry of 0x81 is held, one of 0x01 is not.
    return (state[static_cast<std::size_t>(virtualKey)] & 0x80u) != 0;
}

bool ZT_SYSTEM_INPUT::IsForeground() const {
    const hvn::IHalvernWindow* window =
        hvn::HalvernEngine::instance != nullptr ? hvn::HalvernEngine::instance->getWindow() : nullptr;
    // A window that has no handle yet counts as in front too, as there is nothing to compare with
    // the foreground window.
    if (window == nullptr || window->getHandle() == nullptr) {
        return true;
    }
    return hvn::sys::win::GetForegroundWindow() == window->getHandle();
}

ZT_XPAD_STATE ZT_SYSTEM_INPUT::XInputPad(std::int32_t pad) const {
    ZT_XPAD_STATE state;
    const hvn::XInputController* record = ZT_XInputRecord(pad);
    if (record == nullptr || !record->isConnected()) {
        return state;
    }
    const hvn::XInputController& c = *record;
    state.connected = true;
    const std::pair<const hvn::Key*, std::uint32_t> buttons[] = {
        {&c.buttonUp, ZT_XPAD_UP},         {&c.buttonDown, ZT_XPAD_DOWN},   {&c.buttonLeft, ZT_XPAD_LEFT},
        {&c.buttonRight, ZT_XPAD_RIGHT},   {&c.buttonStart, ZT_XPAD_START}, {&c.buttonBack, ZT_XPAD_BACK},
        {&c.buttonLThumb, ZT_XPAD_LTHUMB}, {&c.buttonRThumb, ZT_XPAD_RTHUMB}, {&c.buttonLB, ZT_XPAD_LSHOULDER},
        {&c.buttonRB, ZT_XPAD_RSHOULDER},  {&c.buttonA, ZT_XPAD_A},         {&c.buttonB, ZT_XPAD_B},
        {&c.buttonX, ZT_XPAD_X},           {&c.buttonY, ZT_XPAD_Y},
    };
    for (const auto& [key, bit] : buttons) {
        if (key->pressed()) {
            state.buttons |= bit;
        }
    }
    state.leftTrigger = c.leftTrigger;
    state.rightTrigger = c.rightTrigger;
    state.leftX = c.leftThumbX;
    state.leftY = c.leftThumbY;
    state.rightX = c.rightThumbX;
    state.rightY = c.rightThumbY;
    return state;
}

ZT_JOYPAD_STATE ZT_SYSTEM_INPUT::JoystickPad(std::int32_t pad) const {
    ZT_JOYPAD_STATE state;
    const hvn::GamepadController* record = ZT_GamepadRecord(pad);
    if (record == nullptr || !record->isConnected()) {
        return state;
    }
    const hvn::GamepadController& c = *record;
    state.connected = true;
    // The count is the device's own, while the copy below stops at kMaxButtons, so it can exceed
    // the entries filled. The axes follow the same rule with kMaxAxes.
    state.buttonCount = static_cast<std::int32_t>(c.buttons.size());
    const std::size_t buttons = std::min<std::size_t>(c.buttons.size(), ZT_JOYPAD_STATE::kMaxButtons);
    for (std::size_t i = 0; i < buttons; ++i) {
        state.buttons[i] = c.buttons[i].pressed();
    }
    state.hatUp = c.povUp.pressed();
    state.hatDown = c.povDown.pressed();
    state.hatLeft = c.povLeft.pressed();
    state.hatRight = c.povRight.pressed();
    state.axisCount = static_cast<std::int32_t>(c.axes.size());
    const std::size_t axes = std::min<std::size_t>(c.axes.size(), ZT_JOYPAD_STATE::kMaxAxes);
    for (std::size_t i = 0; i < axes; ++i) {
        state.axes[i] = c.axes[i];
    }
    return state;
}
