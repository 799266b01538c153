#include "shell/zt_system_input.hpp"

#include "sys/win/key_state.hpp"

bool ZT_SYSTEM_INPUT::KeyHeld(std::int32_t virtualKey) const {
    if (virtualKey < 1 || virtualKey > 255) {
        return false;
    }
    hvn::sys::win::KeyboardState state{};
    hvn::sys::win::GetKeyboardState(state);
    return (state[static_cast<std::size_t>(virtualKey)] & 0x80u) != 0;
}
