#pragma once
// The window and screen mode: the player settings and the project's screen size turned into the
// window's size and style, the scene's size, the desktop's size and the screen targets.
#include <cstdint>

namespace ruk {
class DESKTOP;
}

struct ZT_SCREEN_MODE_INPUT {
    std::int32_t screenW = 640, screenH = 480; // SCREENW x SCREENH
    std::int32_t screenR = 0;                  // SCREENR: the default ratio, one less than the multiplier
    std::int32_t sizeScale = 0;                // the user's ratio, 0 the project's
    bool fullScreen = false;
    bool monitorRes = false; // MONITORRES
    bool handheld = false;   // forces a window of at most 1280 x 800
    std::int32_t monitorW = 0, monitorH = 0;
};

struct ZT_SCREEN_MODE {
    std::int32_t width = 0, height = 0;
    bool fullScreen = false;
};

// The largest side of the window or full-screen scene (a scaled-up screen or a monitor).
inline constexpr std::int32_t ZT_MAX_WINDOW_SIDE = 8192;

// The window (or full-screen scene) size and mode; each side within 1 ... ZT_MAX_WINDOW_SIDE,
// whatever the inputs.
ZT_SCREEN_MODE ZT_ComputeScreenMode(const ZT_SCREEN_MODE_INPUT& in) noexcept;

// Applies the mode to the running player (window, scene, desktop, screen targets); with centre,
// a window is centred on its monitor.
void ApplyScreenMode(bool centre);
// The same, unless the mode (size and full screen) and the screen size are those last applied and
// the targets are there: a game's data may ask it every step. True when it applied.
bool ApplyChangedScreenMode(bool centre);
// The window for the mode: in full screen a borderless window covering the current monitor from its
// origin (once: a window already covering it is left alone); otherwise a fixed window of the mode's
// size, left where it was when it already was a window, centred on its monitor with centre.
void ZT_PlaceWindow(const ZT_SCREEN_MODE& mode, bool centre);
// The desktop's rectangles become (0, 0, width, height) and its forms are laid out again.
void ZT_SizeDesktop(ruk::DESKTOP& desktop, std::int32_t width, std::int32_t height);
// Centres the window's client area in the current monitor's work area.
void CenterWindow();
