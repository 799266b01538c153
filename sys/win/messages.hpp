#pragma once
// Messages the pump hands to the window procedure (Win32 numbers and parameter layouts).
#include <cstddef>
#include <cstdint>

#include "sys/win/window.hpp"

namespace hvn::sys::win {

inline constexpr uint32_t WM_DESTROY = 0x0002;
// lParam: client x (low 16 bits) and y (high 16 bits).
inline constexpr uint32_t WM_MOVE = 0x0003;
// wParam: SIZE_*; lParam: client width (low 16 bits) and height (high 16 bits).
inline constexpr uint32_t WM_SIZE = 0x0005;
inline constexpr uint32_t WM_SETFOCUS = 0x0007;
inline constexpr uint32_t WM_KILLFOCUS = 0x0008;
// The user asked to close the window (window null: a close request posted by PostCloseMessage).
inline constexpr uint32_t WM_CLOSE = 0x0010;
// The process is asked to end: SIGTERM, SIGINT or SIGHUP (a log-out, a service stop, Ctrl+C in a
// terminal), or the display is lost (DisplayLost: the X server ended, or another program destroyed
// our window). Window null; wParam 1; lParam: the signal's number, or ENDSESSION_LOGOFF for the
// display.
inline constexpr uint32_t WM_ENDSESSION = 0x0016;
inline constexpr int64_t ENDSESSION_LOGOFF = 0x80000000;
// A display was added, removed or changed its mode (window null).
inline constexpr uint32_t WM_DISPLAYCHANGE = 0x007E;
// wParam: virtual-key code (VK_SHIFT, VK_CONTROL, VK_MENU for either side); lParam: bit 29 set
// while Alt is held, bit 30 set for a repeat.
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
// Keys pressed while Alt is held, Alt itself and F10.
inline constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
inline constexpr uint32_t WM_SYSKEYUP = 0x0105;
// wParam: one typed character as a Unicode code point (never split into surrogates).
inline constexpr uint32_t WM_CHAR = 0x0102;
// The input method starts, changes or ends its composition. WM_IME_COMPOSITION's lParam points to
// an IMECOMPOSITION, valid while the message is handled.
inline constexpr uint32_t WM_IME_STARTCOMPOSITION = 0x010D;
inline constexpr uint32_t WM_IME_ENDCOMPOSITION = 0x010E;
inline constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
// lParam: client x (low 16 bits) and y (high 16 bits).
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
// wParam high 16 bits: signed delta, 120 a notch; positive away from the user / to the right.
inline constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
inline constexpr uint32_t WM_MOUSEHWHEEL = 0x020E;
// wParam: the number of touch records; lParam: a pointer to them (TOUCHINPUT), valid while the
// message is handled. Every message holds every finger on the window, as Win32's does.
inline constexpr uint32_t WM_TOUCH = 0x0240;
// A device (gamepad) was added or removed (window null).
inline constexpr uint32_t WM_DEVICECHANGE = 0x0219;

inline constexpr uint64_t SIZE_RESTORED = 0;
inline constexpr uint64_t SIZE_MINIMIZED = 1;
inline constexpr uint64_t SIZE_MAXIMIZED = 2;

// Bit 29 of a key message's lParam: Alt was held.
inline constexpr int64_t KF_ALTDOWN_BIT = int64_t{1} << 29;
inline constexpr int64_t KF_REPEAT_BIT = int64_t{1} << 30;

// One finger of a WM_TOUCH message: screen position in hundredths of a pixel, the finger's
// identifier and what happened to it (TOUCHEVENTF_*).
struct TOUCHINPUT {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t id = 0;
    uint32_t flags = 0;
};
inline constexpr uint32_t TOUCHEVENTF_MOVE = 0x0001;
inline constexpr uint32_t TOUCHEVENTF_DOWN = 0x0002;
inline constexpr uint32_t TOUCHEVENTF_UP = 0x0004;

// The composition as the input method reports it: UTF-8 text of another program (not trusted to
// be valid), the cursor and the length of the clause under conversion, both in code points.
struct IMECOMPOSITION {
    const char* text = nullptr;
    size_t bytes = 0;
    int32_t cursor = 0;
    int32_t targetLength = 0;
};

struct Message {
    // Null for messages that concern no window.
    HWND window = nullptr;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// Parameter packing as Win32's MAKELPARAM / LOWORD / HIWORD.
constexpr int64_t MakeLParam(int32_t low, int32_t high) {
    return static_cast<int64_t>((static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16));
}
constexpr uint16_t LowWord(uint64_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t HighWord(uint64_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }

} // namespace hvn::sys::win
