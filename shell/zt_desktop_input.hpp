#pragma once
// The desktop's input in the running player: the framework's pointer, keys and clock, and what
// only the shell knows: the pads as the desktop's pad cursor reads them (the project's buttons 4
// and 5 as the left and right mouse buttons, from the menu words of this frame), the pad control
// pressed now and the key-name table for the combo boxes' choosers. Without the shell's project
// and device the pads are off. Application thread only.
#include <vector>

#include "ruk/input_source.hpp"

class ZT_SHELL_DEVICE;
class QD_PROJECT;

class ZT_DESKTOP_INPUT final : public ruk::INPUT_SOURCE {
public:
    ZT_DESKTOP_INPUT();

    hvn::Point CursorPos() override { return m_framework.CursorPos(); }
    hvn::Point CursorDelta() override { return m_framework.CursorDelta(); }
    bool ButtonDown(hvn::int32 button) override { return m_framework.ButtonDown(button); }
    bool ButtonUp(hvn::int32 button) override { return m_framework.ButtonUp(button); }
    bool ButtonHeld(hvn::int32 button) override { return m_framework.ButtonHeld(button); }
    double Wheel() override { return m_framework.Wheel(); }
    double WheelH() override { return m_framework.WheelH(); }
    bool KeyDown(hvn::uint8 code) override { return m_framework.KeyDown(code); }
    bool KeyUp(hvn::uint8 code) override { return m_framework.KeyUp(code); }
    bool KeyHeld(hvn::uint8 code) override { return m_framework.KeyHeld(code); }
    bool HasEditingText() override { return m_framework.HasEditingText(); }
    hvn::int64 NowMicrosec() override { return m_framework.NowMicrosec(); }

    // With the shell's project and device, and with BACKGROUND on only while the window is in
    // front (see ZT_SYSTEM_INPUT).
    bool PadsEnabled() override;
    ruk::PAD_STATE Pad(hvn::int32 index) override;
    void MoveSystemCursor(double dx, double dy) override;
    hvn::int32 PressedPadButton() override;
    std::span<const hvn::int32> KeyNameCodes() override;

private:
    ruk::FRAMEWORK_INPUT m_framework;
    std::vector<hvn::int32> m_keyCodes; // the key-name table's codes in its order
};

// Pad `index` as the pad cursor reads it, from the device's menu words and pads: the XInput pad
// when used and connected, else the joystick-API pad when used and connected with a button.
ruk::PAD_STATE ZT_DesktopPad(const ZT_SHELL_DEVICE& device, const QD_PROJECT& project, hvn::int32 index);
