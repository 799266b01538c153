#include "framework/platform/keyboard.hpp"

#include "sys/win/key_state.hpp"

namespace hvn {

void CKeyboard::init() { m_log.initEmpty(); }

void CKeyboard::update() {
    // The frame's one snapshot of the keys: the mouse and the game's own key poll read it too.
    sys::win::LatchKeyboardState();
    sys::win::KeyboardState state{};
    // A failed read leaves every key as it was.
    if (!sys::win::GetKeyboardState(state)) return;
    const uint64 now = m_clock();
    for (size_t code = 0; code < m_keys.size(); ++code) m_keys[code].update((state[code] & 0x80) != 0, now);
}

} // namespace hvn
