/*
 * Names key codes as 8-bit constants, the type TEXTEDITOR::Repeats takes, so they pass to it
 * without a cast.
 */
#pragma once
// The virtual-key codes the widgets handle themselves.
#include "framework/core/base/types.hpp"

namespace ruk::vk {

inline constexpr hvn::uint8 Backspace = 8;
inline constexpr hvn::uint8 Tab = 9;
inline constexpr hvn::uint8 Enter = 13;
inline constexpr hvn::uint8 Shift = 16;
inline constexpr hvn::uint8 Control = 17;
inline constexpr hvn::uint8 Alt = 18;
inline constexpr hvn::uint8 Escape = 27;
inline constexpr hvn::uint8 Space = 32;
inline constexpr hvn::uint8 PageUp = 33;
inline constexpr hvn::uint8 PageDown = 34;
inline constexpr hvn::uint8 End = 35;
inline constexpr hvn::uint8 Home = 36;
inline constexpr hvn::uint8 Left = 37;
inline constexpr hvn::uint8 Up = 38;
inline constexpr hvn::uint8 Right = 39;
inline constexpr hvn::uint8 Down = 40;
inline constexpr hvn::uint8 Delete = 46;
// Letter keys use the uppercase ASCII value, 65 for 'A', whether or not Shift is down. A lowercase
// 'a' would be 97, which is numeric keypad 1 in the Windows codes.
inline constexpr hvn::uint8 KeyA = 'A';
inline constexpr hvn::uint8 KeyC = 'C';
inline constexpr hvn::uint8 KeyV = 'V';
inline constexpr hvn::uint8 KeyX = 'X';
inline constexpr hvn::uint8 KeyZ = 'Z';
inline constexpr hvn::uint8 Command = 216;

} // namespace ruk::vk
