#include "sys/win/key_state.hpp"

#include <mutex>

#include "sys/win/keymap.hpp"

namespace hvn::sys::win {

namespace {

std::mutex g_mutex;
// Held now, as the pump last saw it.
KeyboardState g_held{};
// Presses (ups to downs) not yet shown by a snapshot, at most kMostQueuedPresses.
KeyboardState g_presses{};
// What this frame's readers see.
KeyboardState g_snapshot{};

constexpr uint8_t Held = 0x80;
// Two taps inside one frame (a double click during a slow frame) are shown as two: held, released,
// held. More than a triple click's taps in a frame are not kept apart.
constexpr uint8_t kMostQueuedPresses = 3;

void Record(uint8_t code, uint8_t held) {
    if (held != 0 && g_held[code] == 0 && g_presses[code] < kMostQueuedPresses) ++g_presses[code];
    g_held[code] = held;
}

void UpdateSideless(uint8_t sideless, uint8_t left, uint8_t right) {
    Record(sideless, (g_held[left] | g_held[right]) & Held);
}

} // namespace

bool GetKeyboardState(KeyboardState& state) {
    std::lock_guard lock{g_mutex};
    state = g_snapshot;
    return true;
}

void LatchKeyboardState() {
    std::lock_guard lock{g_mutex};
    for (size_t code = 0; code < g_snapshot.size(); ++code) {
        if (g_presses[code] == 0) {
            g_snapshot[code] = g_held[code];
        } else if (g_snapshot[code] != 0) {
            g_snapshot[code] = 0; // a press after the one shown: a frame released between them
        } else {
            g_snapshot[code] = Held;
            --g_presses[code];
        }
    }
}

void SetKeyState(uint8_t virtualKey, bool down) {
    if (virtualKey == 0) return;
    std::lock_guard lock{g_mutex};
    Record(virtualKey, down ? Held : 0);
    UpdateSideless(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    UpdateSideless(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    UpdateSideless(VK_MENU, VK_LMENU, VK_RMENU);
}

void ReleaseAllKeys() {
    std::lock_guard lock{g_mutex};
    g_held.fill(0);
}

void ResetKeyboardState() {
    std::lock_guard lock{g_mutex};
    g_held.fill(0);
    g_presses.fill(0);
    g_snapshot.fill(0);
}

} // namespace hvn::sys::win
