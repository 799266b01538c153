/*
 * Turns what ZT_INPUT_SOURCE reports at this moment into button words, where bit k stands for
 * entry k of the button configuration and further bits stand for directions. Each pad index is
 * read through one API only: a connected XInput pad ends the turn of its index, and the joystick
 * API is asked otherwise. The bits of all pads are OR'ed into one word, while the search for a
 * held control passes its result from pad to pad so that a later one can replace it. Nothing is
 * kept between calls, so a word tells what is held, not what changed.
 */
#include "shell/zt_pad_poll.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Virtual-key codes of the movement keys.
constexpr std::int32_t VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
constexpr std::int32_t VK_NUMPAD2 = 0x62, VK_NUMPAD4 = 0x64, VK_NUMPAD6 = 0x66, VK_NUMPAD8 = 0x68;

// Rejects 0, the code for none, as well as anything past 18. XPadControl indexes a table with the
// code, so this test has to come first.
bool ValidPadCode(std::int32_t code) { return code >= 1 && code < ZT_PAD_CODE_COUNT; }
bool ValidKey(std::int32_t key) { return key >= 1 && key <= 255; }

// The XInput button of codes 1 to 10.
constexpr std::array<std::uint32_t, 11> kXPadButton = {
    0, ZT_XPAD_A, ZT_XPAD_B, ZT_XPAD_X, ZT_XPAD_Y, ZT_XPAD_LSHOULDER, ZT_XPAD_RSHOULDER,
    ZT_XPAD_BACK, ZT_XPAD_START, ZT_XPAD_LTHUMB, ZT_XPAD_RTHUMB};

// Expects a code that passed ValidPadCode, because the default branch indexes kXPadButton without
// a check; 1 to 4 and 7 to 10 end there. The comparisons are strict: with dz 0.5 a stick at
// exactly 0.5 presses nothing.
bool XPadControl(const ZT_XPAD_STATE& pad, std::int32_t code, double dz) {
    const auto held = [&pad](std::uint32_t bit) { return (pad.buttons & bit) != 0; };
    switch (code) {
    // Shoulder and trigger share one code, so with dz 0.5 a trigger at 0.6 presses code 5 even
    // when the shoulder is up.
    case 5: return held(ZT_XPAD_LSHOULDER) || pad.leftTrigger > dz;
    case 6: return held(ZT_XPAD_RSHOULDER) || pad.rightTrigger > dz;
    case 11: return held(ZT_XPAD_UP) || pad.leftY > dz;
    case 12: return held(ZT_XPAD_DOWN) || pad.leftY < -dz;
    case 13: return held(ZT_XPAD_LEFT) || pad.leftX < -dz;
    case 14: return held(ZT_XPAD_RIGHT) || pad.leftX > dz;
    case 15: return pad.rightY > dz;
    case 16: return pad.rightY < -dz;
    case 17: return pad.rightX < -dz;
    case 18: return pad.rightX > dz;
    default: return held(kXPadButton[static_cast<std::size_t>(code)]);
    }
}

// Works without the button configuration. Opposite bits can be set together, for instance by the
// left button of the cross and the left stick pushed right; nothing here cancels them.
std::uint32_t XPadDirections(const ZT_XPAD_STATE& pad, double dz) {
    std::uint32_t word = 0;
    const auto set = [&word](bool on, std::uint32_t bit) { word |= on ? bit : 0u; };
    set((pad.buttons & ZT_XPAD_UP) != 0 || pad.leftY > dz, ZT_BIT_UP);
    set((pad.buttons & ZT_XPAD_DOWN) != 0 || pad.leftY < -dz, ZT_BIT_DOWN);
    set((pad.buttons & ZT_XPAD_LEFT) != 0 || pad.leftX < -dz, ZT_BIT_LEFT);
    set((pad.buttons & ZT_XPAD_RIGHT) != 0 || pad.leftX > dz, ZT_BIT_RIGHT);
    set(pad.rightY > dz, ZT_BIT_UP2);
    set(pad.rightY < -dz, ZT_BIT_DOWN2);
    set(pad.rightX < -dz, ZT_BIT_LEFT2);
    set(pad.rightX > dz, ZT_BIT_RIGHT2);
    return word;
}

// A joystick-API pad with its counts bounded by what the state holds.
struct JoyPad {
    // Only a reference, so the state must outlive the JoyPad; callers keep it in a local variable.
    const ZT_JOYPAD_STATE& s;
    // Bounded from above only: 12 reported buttons become 10. A negative count stays negative,
    // which makes Button false for every number and leaves the loop in JoyPressed without a pass.
    std::int32_t buttons = std::min(s.buttonCount, ZT_JOYPAD_STATE::kMaxButtons);
    std::int32_t axes = std::clamp(s.axisCount, 0, ZT_JOYPAD_STATE::kMaxAxes);

    bool Button(std::int32_t number) const {
        return number >= 1 && number <= buttons && s.buttons[static_cast<std::size_t>(number - 1)];
    }
    // An axis the pad lacks reads as centred, so JoyPressed can fill its five-axis table for a pad
    // with two axes without reading past the count. A negative index is not caught.
    double Axis(std::int32_t i) const { return i < axes ? s.axes[static_cast<std::size_t>(i)] : 0.0; }
};

bool JoyControl(const JoyPad& pad, std::int32_t code, double dz) {
    // Codes 1 to 10 are first the pad's button of the same number. When that button is up, 5 and 6
    // still go on to their axis test, and the others up to 10 end in the default.
    if (code <= 10 && pad.Button(code)) {
        return true;
    }
    const std::int32_t axes = pad.axes;
    switch (code) {
    // Codes 5 and 6 share axis 2, one at each end: with dz 0.5, 0.8 presses 5 and -0.8 presses 6.
    // Five axes are required because on a four-axis pad axis 2 is the right stick's x.
    case 5: return axes >= 5 && pad.Axis(2) > dz;
    case 6: return axes >= 5 && pad.Axis(2) < -dz;
    // Joystick y grows downwards, so up is the negative side here, the reverse of XPadControl.
    case 11: return pad.s.hatUp || (axes >= 2 && pad.Axis(1) < -dz);
    case 12: return pad.s.hatDown || (axes >= 2 && pad.Axis(1) > dz);
    case 13: return pad.s.hatLeft || (axes >= 2 && pad.Axis(0) < -dz);
    case 14: return pad.s.hatRight || (axes >= 2 && pad.Axis(0) > dz);
    case 15: return axes >= 4 && pad.Axis(3) < -dz;
    case 16: return axes >= 4 && pad.Axis(3) > dz;
    // The right stick's x is axis 4 with five or more axes and axis 2 with exactly four. A pad
    // with three axes has no right stick here.
    case 17: return (axes >= 5 && pad.Axis(4) < -dz) || (axes == 4 && pad.Axis(2) < -dz);
    case 18: return (axes >= 5 && pad.Axis(4) > dz) || (axes == 4 && pad.Axis(2) > dz);
    default: return false;
    }
}

std::uint32_t JoyDirections(const JoyPad& pad, double dz) {
    std::uint32_t word = 0;
    const auto set = [&word](bool on, std::uint32_t bit) { word |= on ? bit : 0u; };
    const auto axisPair = [&](std::int32_t axis, std::uint32_t negative, std::uint32_t positive) {
        set(pad.Axis(axis) < -dz, negative);
        set(pad.Axis(axis) > dz, positive);
    };
    set(pad.s.hatUp, ZT_BIT_UP);
    set(pad.s.hatDown, ZT_BIT_DOWN);
    set(pad.s.hatLeft, ZT_BIT_LEFT);
    set(pad.s.hatRight, ZT_BIT_RIGHT);
    if (pad.axes >= 2) {
        axisPair(0, ZT_BIT_LEFT, ZT_BIT_RIGHT);
        axisPair(1, ZT_BIT_UP, ZT_BIT_DOWN);
    }
    // Must agree with the axis choice in JoyControl. With five or more axes, axis 2 is left out
    // because it acts as codes 5 and 6, not as a direction.
    if (pad.axes == 4) {
        axisPair(2, ZT_BIT_LEFT2, ZT_BIT_RIGHT2);
        axisPair(3, ZT_BIT_UP2, ZT_BIT_DOWN2);
    } else if (pad.axes >= 5) {
        axisPair(3, ZT_BIT_UP2, ZT_BIT_DOWN2);
        axisPair(4, ZT_BIT_LEFT2, ZT_BIT_RIGHT2);
    }
    return word;
}

// The position in the span decides the bit: entry 0 sets 1, entry 3 sets 8. Disabled entries are
// never tested, entries from ZT_BUTTON_COUNT on are ignored, and a shorter span leaves the
// remaining bits clear.
template <class Control>
std::uint32_t ButtonBits(std::span<const ZT_BUTTON_CONFIG> buttons, Control&& pressed) {
    std::uint32_t word = 0;
    const std::size_t count = std::min<std::size_t>(buttons.size(), ZT_BUTTON_COUNT);
    for (std::size_t k = 0; k < count; ++k) {
        if (buttons[k].Enabled && pressed(buttons[k])) {
            word |= 1u << k;
        }
    }
    return word;
}

// The first code whose test holds, else none.
template <std::size_t N>
std::int32_t FirstMatch(const std::array<std::pair<std::int32_t, bool>, N>& rules) {
    for (const auto& [code, on] : rules) {
        if (on) {
            return code;
        }
    }
    return 0;
}

// Returns previous when nothing on this pad is held, so an idle pad does not wipe out what an
// earlier one found.
std::int32_t XPadPressed(const ZT_XPAD_STATE& pad, double dz, std::int32_t previous) {
    const auto held = [&pad](std::uint32_t bit) { return (pad.buttons & bit) != 0; };
    // The order is the priority, as FirstMatch stops at the first hit: with A and the right
    // shoulder held, 6 is found before 1.
    const std::array<std::pair<std::int32_t, bool>, 16> buttons = {{
        {6, pad.rightTrigger > dz}, {5, pad.leftTrigger > dz},
        {14, held(ZT_XPAD_RIGHT)}, {13, held(ZT_XPAD_LEFT)}, {12, held(ZT_XPAD_DOWN)}, {11, held(ZT_XPAD_UP)},
        {10, held(ZT_XPAD_RTHUMB)}, {9, held(ZT_XPAD_LTHUMB)}, {8, held(ZT_XPAD_START)}, {7, held(ZT_XPAD_BACK)},
        {6, held(ZT_XPAD_RSHOULDER)}, {5, held(ZT_XPAD_LSHOULDER)},
        {4, held(ZT_XPAD_Y)}, {3, held(ZT_XPAD_X)}, {2, held(ZT_XPAD_B)}, {1, held(ZT_XPAD_A)},
    }};
    const std::array<std::pair<std::int32_t, bool>, 8> sticks = {{
        {18, pad.rightX > dz}, {17, pad.rightX < -dz}, {16, pad.rightY < -dz}, {15, pad.rightY > dz},
        {14, pad.leftX > dz}, {13, pad.leftX < -dz}, {12, pad.leftY < -dz}, {11, pad.leftY > dz},
    }};
    std::int32_t result = previous;
    // The sticks come second and so override the buttons: A held with the left stick up gives 11,
    // not 1.
    for (const std::int32_t code : {FirstMatch(buttons), FirstMatch(sticks)}) {
        result = code != 0 ? code : result;
    }
    return result;
}

std::int32_t JoyPressed(const JoyPad& pad, double dz, std::int32_t previous) {
    std::int32_t result = previous;
    // Counts upwards and keeps overwriting, so the highest held number wins: 2 and 7 together give
    // 7.
    for (std::int32_t b = 1; b <= pad.buttons; ++b) {
        result = pad.Button(b) ? b : result;
    }
    const std::array<std::pair<std::int32_t, bool>, 4> hat = {{
        {14, pad.s.hatRight}, {13, pad.s.hatLeft}, {12, pad.s.hatDown}, {11, pad.s.hatUp},
    }};
    // The sign folds both directions into one comparison: for an axis at -0.8, sign -1 gives 0.8,
    // which exceeds a dz of 0.5.
    const auto axis = [&](std::int32_t i, double sign) { return sign * pad.Axis(i) > dz; };
    const std::array<std::pair<std::int32_t, bool>, 4> firstStick = {{
        {12, axis(1, 1)}, {11, axis(1, -1)}, {14, axis(0, 1)}, {13, axis(0, -1)},
    }};
    // Exactly four axes: the right stick is axes 2 (x) and 3 (y); five or more: axes 4 and 3.
    const std::array<std::pair<std::int32_t, bool>, 8> fourAxes = {{
        {16, axis(3, 1)}, {15, axis(3, -1)}, {18, axis(2, 1)}, {17, axis(2, -1)},
        firstStick[0], firstStick[1], firstStick[2], firstStick[3],
    }};
    const std::array<std::pair<std::int32_t, bool>, 8> fiveAxes = {{
        {18, axis(4, 1)}, {17, axis(4, -1)}, {16, axis(3, 1)}, {15, axis(3, -1)},
        firstStick[0], firstStick[1], firstStick[2], firstStick[3],
    }};
    // Stays 0 with fewer than two axes, so a lone axis is never reported. The tables above are
    // filled for every pad; the axis count picks the one that is searched.
    std::int32_t axisCode = 0;
    if (pad.axes == 2 || pad.axes == 3) {
        axisCode = FirstMatch(firstStick);
    } else if (pad.axes == 4) {
        axisCode = FirstMatch(fourAxes);
    } else if (pad.axes >= 5) {
        axisCode = FirstMatch(fiveAxes);
    }
    // A hat direction replaces a button, and an axis replaces both.
    for (const std::int32_t code : {FirstMatch(hat), axisCode}) {
        result = code != 0 ? code : result;
    }
    return result;
}

} // namespace

double ZT_DeadZone(std::int32_t analogSens) noexcept {
    constexpr std::array<double, 3> kDeadZones = {0.3, 0.5, 0.6};
    // The range is tested before the array is indexed, so a setting such as -1 or 7 gives 0.5.
    return analogSens >= 0 && analogSens < 3 ? kDeadZones[static_cast<std::size_t>(analogSens)] : kDeadZones[1];
}

std::uint32_t ZT_PollPads(const ZT_INPUT_SOURCE& input, std::span<const ZT_BUTTON_CONFIG> buttons,
                          const ZT_PAD_OPTIONS& options) {
    const double dz = options.deadZone;
    std::uint32_t word = 0;
    for (std::int32_t i = 0; i < ZT_PAD_COUNT; ++i) {
        if (options.useXInput) {
            const ZT_XPAD_STATE pad = input.XInputPad(i);
            if (pad.connected) {
                word |= ButtonBits(buttons, [&](const ZT_BUTTON_CONFIG& b) {
                    return ValidPadCode(b.Pad) && XPadControl(pad, b.Pad, dz);
                });
                word |= XPadDirections(pad, dz);
                continue;
            }
        }
        if (!options.useDInput) {
            continue;
        }
        const ZT_JOYPAD_STATE state = input.JoystickPad(i);
        const JoyPad pad{state};
        // A device that reports no buttons is skipped entirely, its hat and axes included.
        if (!state.connected || state.buttonCount < 1) {
            continue;
        }
        word |= ButtonBits(buttons, [&](const ZT_BUTTON_CONFIG& b) {
            return ValidPadCode(b.Pad) && JoyControl(pad, b.Pad, dz);
        });
        word |= JoyDirections(pad, dz);
    }
    return word;
}

std::uint32_t ZT_PollKeys(const ZT_INPUT_SOURCE& input, std::span<const ZT_BUTTON_CONFIG> buttons,
                          std::int32_t moveKey) {
    std::uint32_t word =
        ButtonBits(buttons, [&](const ZT_BUTTON_CONFIG& b) { return ValidKey(b.Key) && input.KeyHeld(b.Key); });
    const auto key = [&](std::int32_t vk, std::uint32_t bit) { word |= input.KeyHeld(vk) ? bit : 0u; };
    if (moveKey == 0) {
        key(VK_NUMPAD8, ZT_BIT_UP);
        key(VK_NUMPAD2, ZT_BIT_DOWN);
        key(VK_NUMPAD4, ZT_BIT_LEFT);
        key(VK_NUMPAD6, ZT_BIT_RIGHT);
        key(VK_UP, ZT_BIT_UP);
        key(VK_DOWN, ZT_BIT_DOWN);
        key(VK_LEFT, ZT_BIT_LEFT);
        key(VK_RIGHT, ZT_BIT_RIGHT);
    } else if (moveKey == 1) {
        // The virtual-key codes of letters equal their capital ASCII characters, so the literals
        // serve as codes.
        key('W', ZT_BIT_UP);
        key('A', ZT_BIT_LEFT);
        key('S', ZT_BIT_DOWN);
        key('D', ZT_BIT_RIGHT);
    }
    return word;
}

std::int32_t ZT_GetPressedPadButton(const ZT_INPUT_SOURCE& input, const ZT_PAD_OPTIONS& options) {
    std::int32_t result = 0;
    for (std::int32_t i = 0; i < ZT_PAD_COUNT; ++i) {
        if (options.useXInput) {
            const ZT_XPAD_STATE pad = input.XInputPad(i);
            if (pad.connected) {
                // Passing result in and out makes the last active pad win: A on pad 0 and B on pad
                // 2 give 2, while an idle pad 2 leaves 1.
                result = XPadPressed(pad, options.deadZone, result);
                continue;
            }
        }
        if (!options.useDInput) {
            continue;
        }
        const ZT_JOYPAD_STATE state = input.JoystickPad(i);
        if (state.connected && state.buttonCount >= 1) {
            result = JoyPressed(JoyPad{state}, options.deadZone, result);
        }
    }
    return result;
}

bool ZT_ResetChordHeld(const ZT_INPUT_SOURCE& input, const ZT_PAD_OPTIONS& options) {
    constexpr std::uint32_t chord = ZT_XPAD_A | ZT_XPAD_B | ZT_XPAD_X | ZT_XPAD_Y;
    for (std::int32_t i = 0; i < ZT_PAD_COUNT; ++i) {
        if (options.useXInput) {
            const ZT_XPAD_STATE pad = input.XInputPad(i);
            if (pad.connected) {
                // Comparing with the whole mask demands all four buttons; others may be held as
                // well.
                if ((pad.buttons & chord) == chord) {
                    return true;
                }
                // A connected XInput pad without the chord ends this index, and its joystick
                // reading is not consulted.
                continue;
            }
        }
        if (!options.useDInput) {
            continue;
        }
        const ZT_JOYPAD_STATE pad = input.JoystickPad(i);
        if (pad.connected && pad.buttonCount >= 4 && pad.buttons[0] && pad.buttons[1] && pad.buttons[2] &&
            pad.buttons[3]) {
            return true;
        }
    }
    return false;
}
