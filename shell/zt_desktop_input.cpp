/*
 * Turns the shell's device state into the pad, cursor and key data the toolkit's desktop asks for.
 * The shell's project and device are looked up on each call and may be null, in which case the pad
 * answers are empty or 0. A pad is merged from two sources: its clicks come from the device's menu
 * words, its stick, directions and wheel from the pad of the given index.
 */
#include "shell/zt_desktop_input.hpp"

#include <cmath>
#include <vector>

#include "QD/qd_project.hpp"
#include "framework/core/api/cursor.hpp"
#include "shell/zt_key_names.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_state.hpp"

namespace {

// A configured button number (1 to 24, a bit of the button word) in a word; 0 and others none.
bool Bit(std::uint32_t word, std::int32_t number) noexcept {
    // The range test comes first because a shift by a negative count is undefined; number 5 tests
    // 0x10.
    return number >= 1 && number <= 24 && (word & (1u << (number - 1))) != 0;
}

} // namespace

ruk::PAD_STATE ZT_DesktopPad(const ZT_SHELL_DEVICE& device, const QD_PROJECT& project, hvn::int32 index) {
    ruk::PAD_STATE pad;
    const ZT_INPUT_SOURCE& input = device.InputSource();
    const std::int32_t b1 = project.BUTTON[4];
    const std::int32_t b2 = project.BUTTON[5];
    const ZT_INPUT_WORDS& menu = device.Menu;
    // The menu words do not depend on index, so pads of different indexes report the same clicks.
    const auto mouseButtons = [&] {
        pad.Button1Down = Bit(menu.Pressed, b1);
        pad.Button1Up = Bit(menu.Released, b1);
        pad.Button1Held = Bit(menu.Held, b1);
        pad.Button2Down = Bit(menu.Pressed, b2);
        pad.Button2Up = Bit(menu.Released, b2);
        pad.Button2Held = Bit(menu.Held, b2);
    };
    // A disconnected XInput pad falls through to the joystick below, provided that is in use too.
    if (device.UseXInput != 0) {
        const ZT_XPAD_STATE x = input.XInputPad(index);
        if (x.connected) {
            pad.Connected = true;
            // The two kinds of pad set this differently, so StickY has to be read together with
            // YUp.
            pad.YUp = true;
            mouseButtons();
            pad.WheelToward = (x.buttons & ZT_XPAD_LSHOULDER) != 0;
            pad.WheelAway = (x.buttons & ZT_XPAD_RSHOULDER) != 0;
            pad.StickX = x.leftX;
            pad.StickY = x.leftY;
            pad.Up = (x.buttons & ZT_XPAD_UP) != 0;
            pad.Down = (x.buttons & ZT_XPAD_DOWN) != 0;
            pad.Left = (x.buttons & ZT_XPAD_LEFT) != 0;
            pad.Right = (x.buttons & ZT_XPAD_RIGHT) != 0;
            return pad;
        }
    }
    if (device.UseDInput == 0) {
        return pad;
    }
    const ZT_JOYPAD_STATE j = input.JoystickPad(index);
    if (!j.connected || j.buttonCount < 1) {
        return pad;
    }
    pad.Connected = true;
    pad.YUp = false;
    // A one-button joystick still reports its stick and hat but gives no clicks.
    if (j.buttonCount >= 2) {
        mouseButtons();
    }
    // b counts from 0 here, while Bit counts from 1.
    const auto held = [&](std::int32_t b) { return b < ZT_JOYPAD_STATE::kMaxButtons && j.buttons[static_cast<std::size_t>(b)]; };
    if (j.buttonCount >= 4) {
        pad.WheelToward = held(2);
        pad.WheelAway = held(3);
    }
    // Buttons 4 and 5 add to 2 and 3 rather than replace them, so either pair turns the wheel.
    if (j.buttonCount >= 6) {
        pad.WheelToward = pad.WheelToward || held(4);
        pad.WheelAway = pad.WheelAway || held(5);
    }
    pad.StickX = j.axisCount > 0 ? j.axes[0] : 0.0;
    pad.StickY = j.axisCount > 1 ? j.axes[1] : 0.0;
    pad.Up = j.hatUp;
    pad.Down = j.hatDown;
    pad.Left = j.hatLeft;
    pad.Right = j.hatRight;
    return pad;
}

bool ZT_DESKTOP_INPUT::PadsEnabled() {
    const ZT_SHELL_STATE& shell = ZT_Shell();
    // BACKGROUND keeps the whole pad cursor still behind other windows, as the game's pads are.
    return shell.project != nullptr && shell.device != nullptr &&
           (!shell.project->BACKGROUND || shell.device->InputSource().IsForeground());
}

ruk::PAD_STATE ZT_DESKTOP_INPUT::Pad(hvn::int32 index) {
    const ZT_SHELL_STATE& shell = ZT_Shell();
    if (shell.project == nullptr || shell.device == nullptr) {
        return {};
    }
    return ZT_DesktopPad(*shell.device, *shell.project, index);
}

void ZT_DESKTOP_INPUT::MoveSystemCursor(double dx, double dy) {
    // Client and screen pixels are the same size here (no DPI scaling).
    const hvn::Point at = hvn::Cursor::PosRaw();
    hvn::Cursor::SetPos(static_cast<hvn::int32>(at.x + dx), static_cast<hvn::int32>(at.y + dy));
}

hvn::int32 ZT_DESKTOP_INPUT::PressedPadButton() {
    const ZT_SHELL_DEVICE* device = ZT_Shell().device;
    return device != nullptr ? device->GetPressedPadButton() : 0;
}

ZT_DESKTOP_INPUT::ZT_DESKTOP_INPUT() {
    // Copied once here, so the span KeyNameCodes returns stays valid as long as this object lives.
    for (const ZT_KEY_NAME& key : ZT_KeyNames()) {
        m_keyCodes.push_back(key.code);
    }
}

std::span<const hvn::int32> ZT_DESKTOP_INPUT::KeyNameCodes() {
    return m_keyCodes;
}
