#pragma once
// Monitors and display modes, shaped after EnumDisplayDevices / GetMonitorInfo and
// EnumDisplaySettings / ChangeDisplaySettings. Any thread (run on the process thread).
#include <cstdint>
#include <string>
#include <vector>

#include "sys/win/window.hpp"

namespace hvn::sys::win {

struct MonitorInfo {
    // The display's name as the system gives it.
    std::string name;
    // "\\.\DISPLAYn\Monitor0", n counting from 1 in display order.
    std::string id;
    // "\\.\DISPLAYn".
    std::string deviceName;
    // Rectangles in virtual-screen coordinates.
    RECT monitor;
    RECT work;
    bool primary = false;
};

// The displays in the system's order; the primary one first. Empty when no video driver starts.
std::vector<MonitorInfo> EnumerateMonitors();
// Index in EnumerateMonitors of the display that holds most of the window; -1 when unknown.
int MonitorIndexOfWindow(HWND window);

struct DisplayMode {
    // Position of the display in virtual-screen coordinates and its size in pixels.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

// The current mode of the primary display; false when no video driver starts.
bool GetCurrentDisplayMode(DisplayMode& mode);
// The current mode of the display that holds most of the window (the primary one when that is
// unknown); false when no video driver starts.
bool GetWindowDisplayMode(HWND window, DisplayMode& mode);

inline constexpr uint32_t CDS_TEST = 0x2;
inline constexpr int32_t DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr int32_t DISP_CHANGE_FAILED = -1;
inline constexpr int32_t DISP_CHANGE_BADMODE = -2;

// Null: restores the mode the desktop had. Otherwise: with CDS_TEST only checks that the primary
// display offers a mode of that pixel size; without it switches to that mode. SDL switches modes
// only for an exclusive full-screen window, so the switch takes the window (which must exist)
// into exclusive full screen on the primary display, and the restore takes it out again.
int32_t ChangeDisplaySettings(HWND window, const DisplayMode* mode, uint32_t flags);

} // namespace hvn::sys::win
