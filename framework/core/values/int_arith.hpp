#pragma once
// Integer arithmetic of the value types without undefined behaviour.
// 32-bit sums and products wrap around (two's complement) instead of overflowing, and
// floating-point values outside the int32 range saturate instead of being converted blindly.
#include <cmath>

#include "framework/core/base/types.hpp"

namespace hvn::detail {

[[nodiscard]] constexpr int32 WrapAdd(int32 a, int32 b) noexcept {
    return static_cast<int32>(static_cast<uint32>(a) + static_cast<uint32>(b));
}

[[nodiscard]] constexpr int32 WrapSub(int32 a, int32 b) noexcept {
    return static_cast<int32>(static_cast<uint32>(a) - static_cast<uint32>(b));
}

[[nodiscard]] constexpr int32 WrapMul(int32 a, int32 b) noexcept {
    return static_cast<int32>(static_cast<uint32>(a) * static_cast<uint32>(b));
}

[[nodiscard]] constexpr int32 WrapNeg(int32 a) noexcept {
    return static_cast<int32>(0u - static_cast<uint32>(a));
}

// Truncating division. The two inputs that have no int32 quotient get a defined one:
// a zero divisor gives 0, and INT32_MIN / -1 wraps to INT32_MIN.
[[nodiscard]] constexpr int32 WrapDiv(int32 a, int32 b) noexcept {
    if (b == 0) return 0;
    if (b == -1) return WrapNeg(a);
    return a / b;
}

// Truncation toward zero, saturated to the int32 range; NaN gives 0.
[[nodiscard]] constexpr int32 TruncToInt32(double v) noexcept {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32>(v);
}

} // namespace hvn::detail
