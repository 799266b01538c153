#pragma once
// The game's global flag block: saved in score.bin (ZT_SCORE) and carried by every replay (ZT_TRACE),
// so it sits below both.
#include <array>
#include <cstdint>

inline constexpr std::int32_t ZT_GLOBAL_FLAG_BYTES = 1024;

using ZT_GLOBAL_FLAGS = std::array<std::uint8_t, ZT_GLOBAL_FLAG_BYTES>;
