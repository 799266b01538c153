#pragma once
// ruk::INPUT_SOURCE: where the desktop reads the frame's pointer, buttons, wheel, keys, IME state
// and time. FRAMEWORK_INPUT reads the framework; tests give the desktop their own source, so
// clicks, drags and double-click timings run on a hand-driven clock.
#include <span>
#include <utility>
#include <vector>

#include "framework/core/base/types.hpp"
#include "framework/core/text/string.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {
class Font;
struct ColorF;
} // namespace hvn

namespace ruk {

// One gamepad as the desktop's pad cursor reads it, already mapped by the source: the two
// configured buttons act as the left (1) and right (2) mouse buttons, the shoulders as the wheel.
struct PAD_STATE {
    bool Connected = false;
    // XInput sticks have y positive up; joystick-API axes have y positive down.
    bool YUp = true;
    bool Button1Down = false, Button1Up = false, Button1Held = false;
    bool Button2Down = false, Button2Up = false, Button2Held = false;
    bool WheelToward = false, WheelAway = false;
    double StickX = 0.0, StickY = 0.0;
    bool Up = false, Down = false, Left = false, Right = false;
};

// Whether the input method holds a composition: the framework's composition text with its line
// feeds removed is not empty.
bool HasEditingText();

class INPUT_SOURCE {
public:
    virtual ~INPUT_SOURCE() = default;
    // The cursor in scene coordinates and its movement since the previous frame.
    virtual hvn::Point CursorPos() = 0;
    virtual hvn::Point CursorDelta() = 0;
    // Mouse buttons by toolkit number: 0 left, 1 middle, 2 right.
    virtual bool ButtonDown(hvn::int32 button) = 0;
    virtual bool ButtonUp(hvn::int32 button) = 0;
    virtual bool ButtonHeld(hvn::int32 button) = 0;
    // This frame's wheel movement, vertical (positive toward the user) and horizontal.
    virtual double Wheel() = 0;
    virtual double WheelH() = 0;
    // Keyboard keys by virtual-key code.
    virtual bool KeyDown(hvn::uint8 code) = 0;
    virtual bool KeyUp(hvn::uint8 code) = 0;
    virtual bool KeyHeld(hvn::uint8 code) = 0;
    // An IME composition is in progress.
    virtual bool HasEditingText() = 0;
    // A monotonic clock in microseconds.
    virtual hvn::int64 NowMicrosec() = 0;
    // Whether gamepads may act as the mouse this frame (the game's settings allow it and the
    // player's window is in front), and pad `index` (0 to 3). None by default: the shell, which
    // owns the pads' button masks, supplies them.
    virtual bool PadsEnabled() { return false; }
    virtual PAD_STATE Pad(hvn::int32) { return {}; }
    // Moves the system cursor by the offset, in screen pixels (the sum truncated).
    virtual void MoveSystemCursor(double, double) {}
    // For the combo boxes' key and pad choosers, which the shell fills: the gamepad control
    // pressed in this frame (0 none), and the key codes of its key-name table in table order
    // (a key chooses the item at its position).
    virtual hvn::int32 PressedPadButton() { return 0; }
    virtual std::span<const hvn::int32> KeyNameCodes() { return {}; }

    // For the text fields; by default the framework's. How long the key has been held, in
    // microseconds (0 when it is not held).
    virtual hvn::int64 KeyHeldMicrosec(hvn::uint8 code);
    // Inserts the characters typed in this frame at `cursor` (hvn::TextInputMode flags) and
    // returns the new cursor.
    virtual size_t UpdateText(hvn::String& text, size_t cursor, hvn::uint32 flags);
    // The IME composition of this frame, the clause under conversion (start, length) and the
    // candidate list.
    virtual hvn::String EditingText();
    virtual std::pair<hvn::int32, hvn::int32> EditingTarget();
    // The input method's candidate list drawn with the font, its top-left near basePos (scene
    // coordinates, below the composition), where the input method's own windows also go
    // (hvn::TextInput::DrawCandidateWindow).
    virtual void DrawCandidateWindow(const hvn::Font& font, const hvn::Vec2& basePos, const hvn::ColorF& boxColor,
                                     const hvn::ColorF& selectedBackgroundColor, const hvn::ColorF& frameColor,
                                     const hvn::ColorF& textColor);
    // The clipboard's text without carriage returns; true when it is not empty.
    virtual bool GetClipboardText(hvn::String& text);
    virtual void SetClipboardText(const hvn::String& text);
};

class FRAMEWORK_INPUT final : public INPUT_SOURCE {
public:
    hvn::Point CursorPos() override;
    hvn::Point CursorDelta() override;
    bool ButtonDown(hvn::int32 button) override;
    bool ButtonUp(hvn::int32 button) override;
    bool ButtonHeld(hvn::int32 button) override;
    double Wheel() override;
    double WheelH() override;
    bool KeyDown(hvn::uint8 code) override;
    bool KeyUp(hvn::uint8 code) override;
    bool KeyHeld(hvn::uint8 code) override;
    bool HasEditingText() override;
    hvn::int64 NowMicrosec() override;
};

} // namespace ruk
