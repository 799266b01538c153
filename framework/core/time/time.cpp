#include "framework/core/time/time.hpp"

#include <ctime>

namespace hvn::Time {

namespace {

uint64 ReadNanoseconds(clockid_t clock) {
    timespec ts{};
    // Both clocks always exist on Linux; clock_gettime cannot fail for them.
    clock_gettime(clock, &ts);
    return static_cast<uint64>(ts.tv_sec) * 1'000'000'000u + static_cast<uint64>(ts.tv_nsec);
}

} // namespace

// The monotonic clock already counts nanoseconds, so the unit factors are exact integer
// divisions and need no one-time set-up.
uint64 GetSec() { return ReadNanoseconds(CLOCK_MONOTONIC) / 1'000'000'000u; }
uint64 GetMillisec() { return ReadNanoseconds(CLOCK_MONOTONIC) / 1'000'000u; }
uint64 GetMicrosec() { return ReadNanoseconds(CLOCK_MONOTONIC) / 1'000u; }
uint64 GetNanosec() { return ReadNanoseconds(CLOCK_MONOTONIC); }

uint64 GetSecSinceEpoch() { return ReadNanoseconds(CLOCK_REALTIME) / 1'000'000'000u; }
uint64 GetMillisecSinceEpoch() { return ReadNanoseconds(CLOCK_REALTIME) / 1'000'000u; }
uint64 GetMicrosecSinceEpoch() { return ReadNanoseconds(CLOCK_REALTIME) / 1'000u; }

int32 UTCOffsetMinutes() {
    tzset();
    // `timezone` is seconds west of UTC for standard time (UTC minus local).
    return static_cast<int32>(-::timezone / 60);
}

} // namespace hvn::Time
