#pragma once
// Arithmetic on values a game's data chooses, with the results of the platform games were made
// on: its integers wrap (the data model, the runtime and the interpreter are compiled with
// -fwrapv), its float-to-int conversion gives INT_MIN for NaN and out-of-range values, and
// its division is given here for the two cases that trap on x86. Replays depend on these results.
#include <cstdint>
#include <limits>

#include "framework/core/values/int_arith.hpp"

// Truncates towards zero; NaN and a value whose truncation is outside int32 give INT_MIN, as
// x86's cvttss2si / cvttsd2si do.
constexpr std::int32_t QD_FloatToInt(double v) noexcept {
    if (v > -2147483649.0 && v < 2147483648.0) {
        return static_cast<std::int32_t>(v);
    }
    return std::numeric_limits<std::int32_t>::min();
}

// a / b, truncating; 0 for b == 0 (or the caller's own result there) and INT_MIN for
// INT_MIN / -1, where x86's idiv traps.
constexpr std::int32_t QD_Div(std::int32_t a, std::int32_t b, std::int32_t byZero = 0) noexcept {
    return b == 0 ? byZero : hvn::detail::WrapDiv(a, b);
}

// a % b with the sign of a; 0 for b == 0 (or the caller's own result there) and for b == -1.
constexpr std::int32_t QD_Mod(std::int32_t a, std::int32_t b, std::int32_t byZero = 0) noexcept {
    if (b == 0) {
        return byZero;
    }
    if (b == -1) {
        return 0;
    }
    return a % b;
}
