#include "sys/win/input_method.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>

#include <cstring>
#include <mutex>
#include <optional>

#include "sys/win/display_loss.hpp"
#include "sys/win/process_thread.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win {

namespace {

// Process thread only.
bool s_wantDetached = false;
bool s_detached = false;

std::mutex s_areaMutex;
std::optional<SDL_Rect> s_pendingArea;
std::optional<SDL_Rect> s_lastArea; // told to SDL (and so to the input method) last

bool OnX11() {
    const char* driver = detail::VideoRunning() ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver && std::strcmp(driver, "x11") == 0;
}

} // namespace

void detail::ApplyInputMethodState() {
    if (DisplayLost()) return;
    {
        // A restarted video forgot the area: told again at the next pass.
        std::lock_guard lock(s_areaMutex);
        if (s_lastArea) s_pendingArea = s_lastArea;
    }
    const bool detach = s_wantDetached && OnX11();
    if (detach == s_detached) {
        // SDL's video start turned text input on again.
        if (detach && SDL_IsTextInputActive()) SDL_StopTextInput();
        return;
    }
    s_detached = detach;
    // Stopped, SDL neither hands keys to the input method nor types text: the window system's
    // key events then give the plain characters.
    if (detach) {
        SDL_StopTextInput();
    } else {
        SDL_StartTextInput();
    }
    UseWindowSystemEvents(detach);
}

void AssociateInputMethod(bool attach) {
    RunOnProcessThread([attach] {
        s_wantDetached = !attach;
        detail::ApplyInputMethodState();
    });
}

bool IsInputMethodDetached() {
    bool detached = false;
    RunOnProcessThread([&] { detached = s_detached; });
    return detached;
}

void SetInputMethodArea(const RECT& client) {
    const SDL_Rect area{client.left, client.top, client.right - client.left, client.bottom - client.top};
    std::lock_guard lock(s_areaMutex);
    // Asked for every frame: the input method hears only of changes.
    const auto same = [&](const SDL_Rect& r) { return r.x == area.x && r.y == area.y && r.w == area.w && r.h == area.h; };
    if (s_lastArea && same(*s_lastArea)) {
        s_pendingArea.reset();
        return;
    }
    s_pendingArea = area;
    s_lastArea = area;
}

RECT GetInputMethodArea() {
    std::lock_guard lock(s_areaMutex);
    if (!s_lastArea) return RECT{};
    return RECT{s_lastArea->x, s_lastArea->y, s_lastArea->x + s_lastArea->w, s_lastArea->y + s_lastArea->h};
}

void detail::ApplyInputMethodArea() {
    std::optional<SDL_Rect> area;
    {
        std::lock_guard lock(s_areaMutex);
        area = std::exchange(s_pendingArea, std::nullopt);
    }
    if (area && VideoRunning()) SDL_SetTextInputRect(&*area);
}

void detail::TranslatePlainKey(const SDL_Event& event) {
    const SDL_SysWMmsg* message = event.syswm.msg;
    if (!s_detached || !message || message->subsystem != SDL_SYSWM_X11 || message->msg.x11.event.type != KeyPress) return;
    XKeyEvent key = message->msg.x11.event.xkey;
    char bytes[8] = {};
    KeySym keysym = NoSymbol;
    const int count = XLookupString(&key, bytes, sizeof(bytes), &keysym, nullptr);
    // Control characters are typed by their keys' messages (Backspace, Tab, Enter, Escape) or not
    // at all (Ctrl with a letter), as when SDL types the text.
    if (count > 0 && (static_cast<unsigned char>(bytes[0]) < 0x20 || bytes[0] == 0x7F)) return;
    const uint32_t cp = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
    if (cp < 0x20 || cp == 0x7F) return;
    SDL_Window* focus = SDL_GetKeyboardFocus();
    const HWND window = focus ? FindWindowById(SDL_GetWindowID(focus)) : nullptr;
    SendToProcedure(Message{window, WM_CHAR, cp, 0});
}

} // namespace hvn::sys::win
