/*
 * Checks the clock functions against neighbouring readings and the UTC offset against a table of
 * zones. Both clock tests rely on the order of the reads, since a value must fall between those
 * taken before and after it.
 */
#include "framework/core/time/time.hpp"

#include <gtest/gtest.h>

#include <ctime>

#include "tests/framework/core/scoped_time_zone.hpp"

namespace Time = hvn::Time;

TEST(Time, CounterUnitsAgree) {
    // Each reading is bracketed by two nanosecond readings, in the units of the function.
    const struct {
        hvn::uint64 (*read)();
        hvn::uint64 nanosecondsPerUnit;
    } clocks[] = {
        {Time::GetSec, 1'000'000'000},
        {Time::GetMillisec, 1'000'000},
        {Time::GetMicrosec, 1'000},
        {Time::GetNanosec, 1},
    };
    for (const auto& c : clocks) {
        const hvn::uint64 before = Time::GetNanosec();
        const hvn::uint64 value = c.read();
        const hvn::uint64 after = Time::GetNanosec();
        // Division drops the fraction as the coarser reading does: with 1,999,999,999 ns before
        // and 2,000,000,001 ns after, both 1 s and 2 s pass.
        EXPECT_LE(before / c.nanosecondsPerUnit, value) << c.nanosecondsPerUnit;
        EXPECT_LE(value, after / c.nanosecondsPerUnit) << c.nanosecondsPerUnit;
    }
}

namespace {

hvn::uint64 SystemSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<hvn::uint64>(now.tv_sec);
}

} // namespace

TEST(Time, SinceEpochFollowsTheSystemClock) {
    const hvn::uint64 before = SystemSeconds();
    const hvn::uint64 sec = Time::GetSecSinceEpoch();
    const hvn::uint64 ms = Time::GetMillisecSinceEpoch();
    const hvn::uint64 us = Time::GetMicrosecSinceEpoch();
    const hvn::uint64 after = SystemSeconds();
    EXPECT_LE(before, sec);
    EXPECT_LE(sec * 1'000, ms);
    EXPECT_LE(ms * 1'000, us);
    // The second reading in after has lost its fraction, so the bound is the start of the next
    // second.
    EXPECT_LT(us, (after + 1) * 1'000'000);
}

TEST(Time, UTCOffsetMinutesIsLocalMinusUTCWithoutDaylightSaving) {
    // POSIX zone strings count west as positive, so JST-9 is +540 and IST-5:30 is +330. EST5EDT
    // stays at -300 in summer too.
    const struct {
        const char* tz;
        int minutes;
    } cases[] = {
        {"UTC0", 0}, {"JST-9", 540}, {"EST5EDT", -300}, {"IST-5:30", 330}, {"NST3:30NDT", -210},
    };
    for (const auto& c : cases) {
        const ScopedTimeZone tz(c.tz);
        EXPECT_EQ(hvn::Time::UTCOffsetMinutes(), c.minutes) << c.tz;
    }
}
