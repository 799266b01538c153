#include "sys/win/key_state.hpp"

#include <mutex>

#include "sys/win/keymap.hpp"

namespace hvn::sys::win {

namespace {

std::mutex g_mutex;
// Held now, as the pump last saw it.
KeyboardState g_held{};
// Went down since the last snapshot.
KeyboardState g_pressed{};
// What this frame's readers see.
KeyboardState g_snapshot{};

constexpr uint8_t Held = 0x80;

void UpdateSideless(uint8_t sideless, uint8_t left, uint8_t right) {
    g_held[sideless] = (g_held[left] | g_held[right]) & Held;
    g_pressed[sideless] |= g_held[sideless];
}

} // namespace

bool GetKeyboardState(KeyboardState& state) {
    std::lock_guard lock{g_mutex};
    state = g_snapshot;
    return true;
}

void LatchKeyboardState() {
    std::lock_guard lock{g_mutex};
    for (size_t code = 0; code < g_snapshot.size(); ++code) g_snapshot[code] = g_held[code] | g_pressed[code];
    g_pressed.fill(0);
}

void SetKeyState(uint8_t virtualKey, bool down) {
    if (virtualKey == 0) return;
    std::lock_guard lock{g_mutex};
    g_held[virtualKey] = down ? Held : 0;
    g_pressed[virtualKey] |= g_held[virtualKey];
    UpdateSideless(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    UpdateSideless(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    UpdateSideless(VK_MENU, VK_LMENU, VK_RMENU);
}

void ReleaseAllKeys() {
    std::lock_guard lock{g_mutex};
    g_held.fill(0);
}

} // namespace hvn::sys::win
