#pragma once
// The held state of the 256 virtual keys, kept by the process thread's pump from key and mouse
// button events (the stand-in for GetKeyboardState). Any thread may read it.
#include <array>
#include <cstdint>

namespace hvn::sys::win {

// Mouse buttons as virtual-key codes.
inline constexpr uint8_t VK_LBUTTON = 0x01;
inline constexpr uint8_t VK_RBUTTON = 0x02;
inline constexpr uint8_t VK_MBUTTON = 0x04;
inline constexpr uint8_t VK_XBUTTON1 = 0x05;
inline constexpr uint8_t VK_XBUTTON2 = 0x06;

using KeyboardState = std::array<uint8_t, 256>;

// Bit 7 of a code's byte is set while the key is held. Always succeeds here.
bool GetKeyboardState(KeyboardState& state);
// Records a key (a sided Shift/Control/Alt also updates the side-less code), as the pump does
// for real input; also for synthesized input.
void SetKeyState(uint8_t virtualKey, bool down);
// Every key up: the window lost the focus and will not see the releases.
void ReleaseAllKeys();

} // namespace hvn::sys::win
