#include "sys/win/display.hpp"

#include <SDL.h>

#include "sys/win/process_thread.hpp"
#include "sys/win/sdl_window.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

namespace {

RECT ToRect(const SDL_Rect& rect) {
    return RECT{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
}

// Whether the primary display lists a mode of the size; fills `found` with it.
bool FindMode(int32_t width, int32_t height, SDL_DisplayMode& found) {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && mode.w == width && mode.h == height) {
            found = mode;
            return true;
        }
    }
    // Drivers that list no modes (offscreen) still have the desktop's.
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w == width && desktop.h == height) {
        found = desktop;
        return true;
    }
    return false;
}

} // namespace

std::vector<MonitorInfo> EnumerateMonitors() {
    std::vector<MonitorInfo> monitors;
    RunOnProcessThread([&] {
        // Monitors are asked for before any window exists. Video stays started for the window
        // that follows (it stops when the last window goes): starting it twice would pay SDL's
        // set-up and GL loading twice, and EGL keeps the first X connection's display, which a
        // second start would leave dangling.
        if (!detail::VideoRunning()) detail::StartVideo();
        const int count = detail::VideoRunning() ? SDL_GetNumVideoDisplays() : 0;
        for (int i = 0; i < count; ++i) {
            MonitorInfo info;
            const char* name = SDL_GetDisplayName(i);
            info.name = name ? name : "";
            info.deviceName = "\\\\.\\DISPLAY" + std::to_string(i + 1);
            info.id = info.deviceName + "\\Monitor0";
            SDL_Rect bounds{}, usable{};
            SDL_GetDisplayBounds(i, &bounds);
            if (SDL_GetDisplayUsableBounds(i, &usable) != 0) usable = bounds;
            info.monitor = ToRect(bounds);
            info.work = ToRect(usable);
            info.primary = (i == 0);
            monitors.push_back(std::move(info));
        }
    });
    return monitors;
}

int MonitorIndexOfWindow(HWND window) {
    int index = -1;
    if (window) RunOnProcessThread([&] { index = SDL_GetWindowDisplayIndex(GetSDLWindow(window)); });
    return index;
}

namespace {

// Process thread.
bool ReadDisplayMode(int display, DisplayMode& mode) {
    SDL_DisplayMode current;
    SDL_Rect bounds;
    if (!detail::VideoRunning() || SDL_GetCurrentDisplayMode(display, &current) != 0 ||
        SDL_GetDisplayBounds(display, &bounds) != 0) {
        return false;
    }
    mode = DisplayMode{bounds.x, bounds.y, current.w, current.h, current.refresh_rate};
    return true;
}

} // namespace

bool GetCurrentDisplayMode(DisplayMode& mode) {
    bool ok = false;
    RunOnProcessThread([&] { ok = ReadDisplayMode(0, mode); });
    return ok;
}

bool GetWindowDisplayMode(HWND window, DisplayMode& mode) {
    bool ok = false;
    RunOnProcessThread([&] {
        SDL_Window* sdl = GetSDLWindow(window);
        const int display = (sdl && detail::VideoRunning()) ? SDL_GetWindowDisplayIndex(sdl) : -1;
        ok = ReadDisplayMode(display >= 0 ? display : 0, mode);
    });
    return ok;
}

int32_t ChangeDisplaySettings(HWND window, const DisplayMode* mode, uint32_t flags) {
    int32_t result = DISP_CHANGE_FAILED;
    RunOnProcessThread([&] {
        if (!detail::VideoRunning()) return;
        SDL_Window* sdl = GetSDLWindow(window);
        if (!mode) {
            if (sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN)) SDL_SetWindowFullscreen(sdl, 0);
            result = DISP_CHANGE_SUCCESSFUL;
            return;
        }
        SDL_DisplayMode found;
        if (!FindMode(mode->width, mode->height, found)) {
            result = DISP_CHANGE_BADMODE;
            return;
        }
        if (flags & CDS_TEST) {
            result = DISP_CHANGE_SUCCESSFUL;
            return;
        }
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w == found.w && desktop.h == found.h) {
            result = DISP_CHANGE_SUCCESSFUL; // already the desktop's mode: nothing to switch
            return;
        }
        if (!sdl || SDL_SetWindowDisplayMode(sdl, &found) != 0 || SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0) return;
        result = DISP_CHANGE_SUCCESSFUL;
    });
    return result;
}

} // namespace hvn::sys::win
