// SDL events as window messages.
#include <SDL.h>

#include <algorithm>
#include <vector>

#include "sys/win/drop.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/keymap.hpp"
#include "sys/win/sdl_window.hpp"
#include "sys/win/window_internal.hpp"

namespace hvn::sys::win::detail {

namespace {

// The fingers on the windows, in the order they touched; process thread only.
std::vector<TOUCHINPUT> s_fingers;

// One finger went down, moved or went up: a WM_TOUCH with every finger, the changed one flagged
// with what happened to it and the others as moves. Positions are screen hundredths of a pixel.
void TranslateFinger(const SDL_TouchFingerEvent& event) {
    const HWND window = FindWindowById(event.windowID);
    SDL_Window* sdl = GetSDLWindow(window);
    // A finger on a window that is not found here is dropped, and the list of fingers stays as it
    // was.
    if (!sdl) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    const uint32_t id = static_cast<uint32_t>(event.fingerId);
    // SDL gives a finger's place as a fraction of the window, so it is scaled by the size and
    // moved by the window's position: at event.x 0.5 in a window 800 wide whose left edge is at
    // 200, x is (200 + 400) * 100 = 60000.
    const TOUCHINPUT changed{static_cast<int32_t>((x + event.x * w) * 100.0f), static_cast<int32_t>((y + event.y * h) * 100.0f),
                             id, event.type == SDL_FINGERDOWN ? TOUCHEVENTF_DOWN
                                 : event.type == SDL_FINGERUP ? TOUCHEVENTF_UP
                                                              : TOUCHEVENTF_MOVE};
    auto finger = std::find_if(s_fingers.begin(), s_fingers.end(), [id](const TOUCHINPUT& f) { return f.id == id; });
    // A finger whose first event seen is a move or a lift is listed too, so the iterator points at
    // an entry from here on.
    if (finger == s_fingers.end()) finger = s_fingers.insert(s_fingers.end(), changed);
    *finger = changed;
    // The message gets a copy: a lifted finger is still in it with its up flag, while s_fingers
    // has already dropped it before the window procedure runs.
    std::vector<TOUCHINPUT> records = s_fingers;
    for (TOUCHINPUT& record : records) {
        if (record.id != id) record.flags = TOUCHEVENTF_MOVE;
    }
    if (changed.flags == TOUCHEVENTF_UP) s_fingers.erase(finger);
    // lParam points into this function's local vector, so a procedure that needs the records later
    // must copy them.
    SendToProcedure(Message{window, WM_TOUCH, records.size(), reinterpret_cast<int64_t>(records.data())});
}

// SDL holds the last position inside the window when the pointer leaves it; the window procedure
// is told where the pointer went, so that nothing stays hovered at the edge.
void TranslatePointerLeave(HWND window) {
    SDL_Window* sdl = GetSDLWindow(window);
    if (!sdl) return;
    int x = 0, y = 0, left = 0, top = 0;
    SDL_GetGlobalMouseState(&x, &y);
    SDL_GetWindowPosition(sdl, &left, &top);
    // The position may lie outside the client area: with the window's left edge at 300 and the
    // pointer at 290, x is -10.
    SendToProcedure(Message{window, WM_MOUSEMOVE, 0, MakeLParam(x - left, y - top)});
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
    const HWND window = FindWindowById(event.windowID);
    if (!window) return;
    switch (event.event) {
    case SDL_WINDOWEVENT_LEAVE: TranslatePointerLeave(window); break;
    case SDL_WINDOWEVENT_CLOSE: SendToProcedure(Message{window, WM_CLOSE, 0, 0}); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        NoteFocus(window, true);
        SendToProcedure(Message{window, WM_SETFOCUS, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // Keys and focus are brought up to date before WM_KILLFOCUS goes out, so its handler
        // doesn't work with the old state. A key let go while another program has the focus may
        // never be reported here.
        ReleaseAllKeys();
        NoteFocus(window, false);
        SendToProcedure(Message{window, WM_KILLFOCUS, 0, 0});
        break;
    // SDL reports a resize by the user as both SIZE_CHANGED and RESIZED, so SendStateMessages can
    // run more than once for one change.
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: SendStateMessages(window); break;
    default: break;
    }
}

uint8_t ButtonVirtualKey(uint8_t button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return VK_LBUTTON;
    case SDL_BUTTON_RIGHT: return VK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return VK_MBUTTON;
    case SDL_BUTTON_X1: return VK_XBUTTON1;
    case SDL_BUTTON_X2: return VK_XBUTTON2;
    default: return 0;
    }
}

void TranslateKey(const SDL_KeyboardEvent& event) {
    const uint8_t sided = ScancodeToVirtualKey(event.keysym.scancode);
    const bool down = event.type == SDL_KEYDOWN;
    // The state is kept under the sided key and set before the message goes out, even for a key
    // that has no message of its own.
    SetKeyState(sided, down);
    const uint8_t virtualKey = MessageVirtualKey(sided);
    if (virtualKey == 0) return;
    // When the only Alt held is released, SDL has already cleared it from the modifiers; the test
    // for VK_MENU still makes that release a system key.
    const bool alt = (event.keysym.mod & KMOD_ALT) != 0;
    // As on Win32: keys with Alt held, Alt itself and F10 are system keys.
    const bool system = alt || virtualKey == VK_MENU || virtualKey == VK_F10;
    int64_t lParam = 0;
    if (alt) lParam |= KF_ALTDOWN_BIT;
    if (event.repeat) lParam |= KF_REPEAT_BIT;
    const uint32_t message = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
    SendToProcedure(Message{FindWindowById(event.windowID), message, virtualKey, lParam});
    TranslateKeyCharacter(event, virtualKey);
}

} // namespace

// Counts its users, so one turning the events off doesn't take them from another: on, on, off
// leaves one user and the events enabled. The count stops at 0, but each user should still pair
// its calls.
void UseWindowSystemEvents(bool use) {
    static int s_users = 0;
    s_users = std::max(0, s_users + (use ? 1 : -1));
    SDL_EventState(SDL_SYSWMEVENT, s_users > 0 ? SDL_ENABLE : SDL_DISABLE);
}

void TranslateEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: SendToProcedure(Message{nullptr, WM_CLOSE, 0, 0}); break;
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.key); break;
    case SDL_MOUSEBUTTONDOWN:
    // Buttons only change the key state here; no message is sent for them.
    case SDL_MOUSEBUTTONUP: SetKeyState(ButtonVirtualKey(event.button.button), event.type == SDL_MOUSEBUTTONDOWN); break;
    case SDL_MOUSEMOTION:
        SendToProcedure(Message{FindWindowById(event.motion.windowID), WM_MOUSEMOVE, 0, MakeLParam(event.motion.x, event.motion.y)});
        break;
    case SDL_MOUSEWHEEL: {
        const HWND window = FindWindowById(event.wheel.windowID);
        // With a flipped wheel SDL reports the opposite signs, and this turns them back: y of -1
        // gives a delta of 120 instead of -120.
        const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        // SDL: +y away from the user, +x to the right; Win32 deltas are 120 a notch, same signs.
        if (event.wheel.y != 0) {
            const int32_t delta = sign * event.wheel.y * 120;
            // The delta goes in the high word of wParam. The cast through uint32_t keeps a
            // negative delta from filling the upper 32 bits.
            SendToProcedure(Message{window, WM_MOUSEWHEEL, static_cast<uint64_t>(static_cast<uint32_t>(MakeLParam(0, delta))), 0});
        }
        if (event.wheel.x != 0) {
            const int32_t delta = sign * event.wheel.x * 120;
            SendToProcedure(Message{window, WM_MOUSEHWHEEL, static_cast<uint64_t>(static_cast<uint32_t>(MakeLParam(0, delta))), 0});
        }
        break;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED: SendToProcedure(Message{nullptr, WM_DEVICECHANGE, 0, 0}); break;
    case SDL_DISPLAYEVENT: SendToProcedure(Message{nullptr, WM_DISPLAYCHANGE, 0, 0}); break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: TranslateFinger(event.tfinger); break;
    case SDL_TEXTINPUT: TranslateTextInput(event.text); break;
    case SDL_TEXTEDITING:
    case SDL_TEXTEDITING_EXT: TranslateTextEditing(event); break;
    case SDL_CLIPBOARDUPDATE: NoteClipboardUpdate(); break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE: TranslateDrop(event); break;
    // These events arrive only while UseWindowSystemEvents has a user. Both functions get each
    // one; TranslatePlainKey passes over all but X11 key presses while the input method is
    // detached.
    case SDL_SYSWMEVENT:
        TranslateXdnd(event);
        TranslatePlainKey(event);
        break;
    default: break;
    }
}

} // namespace hvn::sys::win::detail
