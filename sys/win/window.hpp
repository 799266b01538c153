#pragma once
// The native top-level window, shaped after the Win32 calls the window subsystem makes. Every call
// may come from any thread: it runs on the process thread (which owns SDL video) while the caller
// waits. Calls that move, size or restyle a window send the resulting WM_MOVE / WM_SIZE to the
// window procedure before they return, as Win32 does, as far as the window system has applied
// the change by then (at once without a window manager); later changes arrive through the pump.
// Once the display is lost (display_loss.hpp) they do nothing: the window system is gone.
//
// Positions and sizes are in screen pixels. An outer rectangle includes the frame that the window
// manager draws (zero without one, e.g. under a bare Xvfb or the offscreen driver).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace hvn::sys::win {

struct NativeWindow;
// A native window; null is none.
using HWND = NativeWindow*;

// Window style bits (Win32 values). Only the caption, the sizing frame and WS_POPUP change the
// native window; the rest are kept for the caller.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
inline constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

// SetWindowPos: z-order targets and flags.
enum class ZOrder { Unchanged, TopMost, NoTopMost };
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOREDRAW = 0x0008;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
inline constexpr uint32_t SWP_NOOWNERZORDER = 0x0200;
inline constexpr uint32_t SWP_DEFERERASE = 0x2000;

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
};

struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Frame metrics (the stand-in for GetSystemMetrics' frame and caption sizes): learnt once, from the
// window manager's frame of the first framed window it has framed, and kept; zero until then or
// without a window manager. The outer sizes of this layer are client sizes grown by them.
struct FrameMetrics {
    int32_t frameX = 0;
    int32_t frameY = 0;
    int32_t captionHeight = 0;
};
FrameMetrics GetFrameMetrics();

// Grows a client rectangle to the outer rectangle of a window of the style.
void AdjustWindowRect(RECT& rect, uint32_t style);

// Creates a top-level window with the outer rectangle, hidden unless the style has WS_VISIBLE.
// Starts SDL video on first use (falling back to the offscreen driver when no display opens and
// SDL_VIDEODRIVER does not name one). Null on failure; GetLastErrorText() says why.
HWND CreateWindow(std::string_view titleUtf8, uint32_t style, int32_t x, int32_t y, int32_t width, int32_t height);
// Destroys the window (WM_DESTROY is sent first). Null does nothing.
void DestroyWindow(HWND window);
// The text of the last failure of CreateWindow on this thread.
std::string GetLastErrorText();

void SetWindowText(HWND window, std::string_view titleUtf8);
// Applies the style bits (caption and frame, resizable frame, popup).
void SetWindowStyle(HWND window, uint32_t style);
uint32_t GetWindowStyle(HWND window);
// The smallest client size the user can drag the window to (the stand-in for WM_GETMINMAXINFO).
void SetMinimumClientSize(HWND window, int32_t width, int32_t height);
// Outer rectangle; false for a null window, or once the display is lost (DisplayLost).
bool GetWindowRect(HWND window, RECT& rect);
// The window's state as the process thread last saw it (after each change it makes and each window
// event it pumps), for the frame path: any thread, never waits. False for a null window.
struct WindowSnapshot {
    RECT outer;
    int32_t clientWidth = 0;  // 0 while minimized
    int32_t clientHeight = 0;
    bool minimized = false;
    // The client area's top-left corner in screen pixels.
    POINT clientOrigin;
};
bool GetWindowSnapshot(HWND window, WindowSnapshot& snapshot);
// Client rectangle: (0, 0, width, height); false for a null window, or once the display is lost.
bool GetClientRect(HWND window, RECT& rect);
// Moves and sizes by the outer rectangle, as SetWindowPos.
void SetWindowPos(HWND window, ZOrder zOrder, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
void ShowWindow(HWND window, int command);
// Raises the window and gives it the input focus; it counts as the foreground window from then on,
// as Win32 grants it to a program bringing up its window, until the window system reports the
// focus elsewhere.
void SetForegroundWindow(HWND window);
// The window that has the input focus as the window system last reported it (focus gained and
// lost); null when it is none of ours. Any thread, never waits.
HWND GetForegroundWindow();
bool IsWindowVisible(HWND window);

} // namespace hvn::sys::win
