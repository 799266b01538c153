#pragma once
// Keys as Windows virtual-key codes (the numbers project data stores), from SDL scancodes.
#include <cstdint>

namespace hvn::sys::win {

inline constexpr uint8_t VK_BACK = 0x08;
inline constexpr uint8_t VK_TAB = 0x09;
inline constexpr uint8_t VK_RETURN = 0x0D;
inline constexpr uint8_t VK_SHIFT = 0x10;
inline constexpr uint8_t VK_CONTROL = 0x11;
inline constexpr uint8_t VK_MENU = 0x12;
inline constexpr uint8_t VK_ESCAPE = 0x1B;
inline constexpr uint8_t VK_SPACE = 0x20;
inline constexpr uint8_t VK_F10 = 0x79;
inline constexpr uint8_t VK_LSHIFT = 0xA0;
inline constexpr uint8_t VK_RSHIFT = 0xA1;
inline constexpr uint8_t VK_LCONTROL = 0xA2;
inline constexpr uint8_t VK_RCONTROL = 0xA3;
inline constexpr uint8_t VK_LMENU = 0xA4;
inline constexpr uint8_t VK_RMENU = 0xA5;

// The virtual-key code of an SDL scancode, with sides for Shift, Control and Alt (VK_LSHIFT ...);
// 0 for a scancode without one or out of range.
uint8_t ScancodeToVirtualKey(int scancode);
// The code a key message carries: the side-less VK_SHIFT, VK_CONTROL, VK_MENU for the sided ones.
uint8_t MessageVirtualKey(uint8_t virtualKey);

} // namespace hvn::sys::win
