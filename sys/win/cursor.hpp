#pragma once
// The mouse pointer, shaped after the Win32 cursor calls (ClientToScreen, SetCursorPos,
// ClipCursor, SetCursor). Every call may come from any thread; SDL work runs on the process
// thread while the caller waits. Positions are in screen pixels unless said otherwise.
#include <cstdint>
#include <optional>

#include "sys/win/window.hpp"

namespace hvn::sys::win {

// Client to screen coordinates and back: the window's client-area origin added or taken away.
// A null window, or one the system has not placed, has its origin at (0, 0).
POINT ClientToScreen(HWND window, POINT client);
POINT ScreenToClient(HWND window, POINT screen);

// Moves the pointer to a screen position; false when the window system does not allow it (the
// position is still taken as the pointer's).
bool SetCursorPos(int32_t x, int32_t y);

// Confines the pointer to a screen rectangle of the window, right and bottom excluded as in Win32;
// null frees it. A rectangle of zero width or height holds the pointer on its left or top edge.
void ClipCursor(HWND window, const RECT* rect);
// The rectangle the pointer is confined to, or nothing when it is free.
std::optional<RECT> GetClipCursor();

// True when a touch screen is attached (the stand-in for GetSystemMetrics(SM_DIGITIZER) with
// NID_MULTI_INPUT); its fingers then arrive as WM_TOUCH.
bool HasTouchScreen();

// The system pointer shapes, by their Win32 resource numbers (IDC_*).
enum class SystemCursor : uint16_t {
    Arrow = 32512,
    IBeam = 32513,
    Cross = 32515,
    SizeWE = 32644,
    SizeNS = 32645,
    No = 32648,
    Hand = 32649,
};

// Shows the pointer with the shape; nothing hides it.
void SetCursor(std::optional<SystemCursor> shape);
// The shape last set (nothing: hidden). Arrow before the first SetCursor.
std::optional<SystemCursor> GetCursor();

} // namespace hvn::sys::win
