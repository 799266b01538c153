/*
 * Answers the shell's input queries from plain public fields, so a test sets a field, or writes
 * through the reference a Connect call returns, and the next query sees the change.
 */
#pragma once
// A keyboard, window focus and four pads set by hand.
#include <array>
#include <set>

#include "shell/zt_pad_state.hpp"

struct FakeInput final : ZT_INPUT_SOURCE {
    std::set<std::int32_t> keys;
    bool foreground = true;
    std::array<ZT_XPAD_STATE, ZT_PAD_COUNT> xpads{};
    std::array<ZT_JOYPAD_STATE, ZT_PAD_COUNT> joypads{};

    bool KeyHeld(std::int32_t vk) const override { return keys.count(vk) != 0; }
    bool IsForeground() const override { return foreground; }
    // at() throws std::out_of_range for a pad number past the array; a negative one turns into a
    // huge size_t and throws as well.
    ZT_XPAD_STATE XInputPad(std::int32_t i) const override { return xpads.at(static_cast<std::size_t>(i)); }
    ZT_JOYPAD_STATE JoystickPad(std::int32_t i) const override { return joypads.at(static_cast<std::size_t>(i)); }

    ZT_XPAD_STATE& ConnectXPad(std::size_t i = 0) {
        xpads[i].connected = true;
        return xpads[i];
    }
    ZT_JOYPAD_STATE& ConnectJoypad(std::size_t i, std::int32_t buttons, std::int32_t axes) {
        joypads[i].connected = true;
        joypads[i].buttonCount = buttons;
        joypads[i].axisCount = axes;
        return joypads[i];
    }
};
