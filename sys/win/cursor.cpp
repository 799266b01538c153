#include "sys/win/cursor.hpp"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include "sys/win/process_thread.hpp"
#include "sys/win/sdl_window.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

namespace {

// What the pointer was last told: the clip and the shape answer from here, as Win32 answers
// GetClipCursor and GetCursor from its own state.
struct PointerState {
    std::mutex mutex;
    std::optional<RECT> clip;
    std::optional<SystemCursor> shape = SystemCursor::Arrow;
};

PointerState& Pointer() {
    static PointerState state;
    return state;
}

// One SDL cursor per shape, made on first use (SDL_SetCursor keeps the pointer); process thread.
std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> s_cursors{};

// From the window's snapshot, which the process thread renews on every move: the cursor asks
// each frame and must not wait for the process thread.
POINT ClientOrigin(HWND window) {
    WindowSnapshot snapshot;
    return GetWindowSnapshot(window, snapshot) ? snapshot.clientOrigin : POINT{};
}

SDL_SystemCursor ToSDL(SystemCursor shape) {
    switch (shape) {
    case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::Cross: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case SystemCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::Hand: return SDL_SYSTEM_CURSOR_HAND;
    case SystemCursor::Arrow: break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

} // namespace

POINT ClientToScreen(HWND window, POINT client) {
    const POINT origin = ClientOrigin(window);
    return POINT{client.x + origin.x, client.y + origin.y};
}

POINT ScreenToClient(HWND window, POINT screen) {
    const POINT origin = ClientOrigin(window);
    return POINT{screen.x - origin.x, screen.y - origin.y};
}

bool HasTouchScreen() {
    bool found = false;
    RunOnProcessThread([&] { found = detail::VideoRunning() && SDL_GetNumTouchDevices() > 0; });
    return found;
}

bool SetCursorPos(int32_t x, int32_t y) {
    bool moved = false;
    RunOnProcessThread([&] {
        if (detail::VideoRunning()) moved = SDL_WarpMouseGlobal(x, y) == 0;
    });
    return moved;
}

void ClipCursor(HWND window, const RECT* rect) {
    {
        std::lock_guard lock{Pointer().mutex};
        Pointer().clip = rect ? std::optional<RECT>(*rect) : std::nullopt;
    }
    SDL_Window* sdl = GetSDLWindow(window);
    if (!sdl) return;
    const POINT origin = rect ? ClientOrigin(window) : POINT{};
    RunOnProcessThread([&] {
        if (!rect) {
            SDL_SetWindowMouseRect(sdl, nullptr);
            return;
        }
        // SDL takes the rectangle relative to the window, with its size; at least one pixel.
        const SDL_Rect area{rect->left - origin.x, rect->top - origin.y, std::max(rect->right - rect->left, 1),
                            std::max(rect->bottom - rect->top, 1)};
        SDL_SetWindowMouseRect(sdl, &area);
    });
}

std::optional<RECT> GetClipCursor() {
    std::lock_guard lock{Pointer().mutex};
    return Pointer().clip;
}

void SetCursor(std::optional<SystemCursor> shape) {
    {
        std::lock_guard lock{Pointer().mutex};
        Pointer().shape = shape;
    }
    RunOnProcessThread([&] {
        if (!detail::VideoRunning()) return;
        if (!shape) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_Cursor*& cursor = s_cursors[ToSDL(*shape)];
        if (!cursor) cursor = SDL_CreateSystemCursor(ToSDL(*shape));
        if (cursor) SDL_SetCursor(cursor);
        SDL_ShowCursor(SDL_ENABLE);
    });
}

void detail::ForgetCursors() {
    s_cursors.fill(nullptr);
}

std::optional<SystemCursor> GetCursor() {
    std::lock_guard lock{Pointer().mutex};
    return Pointer().shape;
}

} // namespace hvn::sys::win
