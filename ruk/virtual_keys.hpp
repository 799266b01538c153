#pragma once
// The virtual-key codes the widgets handle themselves.
#include "framework/core/types.hpp"

namespace ruk::vk {

inline constexpr hvn::uint8 Enter = 13;
inline constexpr hvn::uint8 Escape = 27;
inline constexpr hvn::uint8 Space = 32;
inline constexpr hvn::uint8 PageUp = 33;
inline constexpr hvn::uint8 PageDown = 34;
inline constexpr hvn::uint8 Up = 38;
inline constexpr hvn::uint8 Down = 40;

} // namespace ruk::vk
