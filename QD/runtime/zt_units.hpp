#pragma once
// Units of the game runtime. Angles are int32 with 65536 to a turn; angle a points in the screen
// direction (-sin a, cos a), y growing downwards: 0 down, 16384 left, 32768 up, 49152 right.
// Zoom is 16.16 fixed point. Replays depend on these conversions rounding the same way, so they
// are done in float, as written, and truncate toward zero.
#include <array>
#include <cmath>
#include <cstdint>

#include "QD/qd_game_arith.hpp"

struct ZT_FLOAT2 {
    float x = 0.0f;
    float y = 0.0f;
};

// Colour factors of runtime objects: blue, green, red, alpha.
using ZT_COLOR4 = std::array<float, 4>;

inline constexpr float ZT_kAngleUnitsPerRadian = 10430.378f; // 65536 / 2 pi
inline constexpr float ZT_kTwoPi = 6.2831853f;
inline constexpr float ZT_kPi = 3.14159265f;
inline constexpr float ZT_kHalfPi = 1.5707964f;
inline constexpr float ZT_kDegreesToRadians = 0.017453292f;
inline constexpr std::int32_t ZT_kZoomOne = 0x10000;

// The direction of the vector (dx, dy) in angle units: 16384 - trunc(-10430.378 * atan2(-dy, -dx)).
inline std::int32_t ZT_DirectionOf(float dx, float dy) noexcept {
    return hvn::detail::WrapSub(16384, QD_FloatToInt(-ZT_kAngleUnitsPerRadian * std::atan2(-dy, -dx)));
}

// Radians of an angle in units.
inline float ZT_AngleToRadians(std::int32_t angle) noexcept {
    return static_cast<float>(angle) * ZT_kTwoPi / 65536.0f;
}
