#pragma once
// hvn::Duration: a time span in seconds, held as one double.
#include <chrono>
#include <limits>

#include "framework/core/base/types.hpp"

namespace hvn {

using Duration = std::chrono::duration<double>;
// A span in microseconds as a double; what the stopwatch comparisons take.
using MicrosecondsF = std::chrono::duration<double, std::micro>;

namespace detail {
// Whole microseconds of a span, truncated toward zero. NaN gives 0 and spans beyond the int64
// range saturate at +/-INT64_MAX, so the result can always be negated.
constexpr int64 ToMicroseconds(Duration duration) noexcept {
    constexpr int64 limit = std::numeric_limits<int64>::max();
    constexpr double twoPow63 = 9223372036854775808.0;
    const double us = duration.count() * 1'000'000.0;
    if (us != us) {
        return 0;
    }
    if (us >= twoPow63) {
        return limit;
    }
    if (us <= -twoPow63) {
        return -limit;
    }
    return static_cast<int64>(us);
}
} // namespace detail

} // namespace hvn
