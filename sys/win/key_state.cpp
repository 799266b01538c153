#include "sys/win/key_state.hpp"

#include <mutex>

#include "sys/win/keymap.hpp"

namespace hvn::sys::win {

namespace {

std::mutex g_mutex;
KeyboardState g_state{};

constexpr uint8_t Held = 0x80;

void UpdateSideless(uint8_t sideless, uint8_t left, uint8_t right) {
    g_state[sideless] = (g_state[left] | g_state[right]) & Held;
}

} // namespace

bool GetKeyboardState(KeyboardState& state) {
    std::lock_guard lock{g_mutex};
    state = g_state;
    return true;
}

void SetKeyState(uint8_t virtualKey, bool down) {
    if (virtualKey == 0) return;
    std::lock_guard lock{g_mutex};
    g_state[virtualKey] = down ? Held : 0;
    UpdateSideless(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    UpdateSideless(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    UpdateSideless(VK_MENU, VK_LMENU, VK_RMENU);
}

void ReleaseAllKeys() {
    std::lock_guard lock{g_mutex};
    g_state.fill(0);
}

} // namespace hvn::sys::win
