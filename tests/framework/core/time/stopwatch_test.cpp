/*
 * Checks a stopwatch through its three states (not started, paused, running) and the span it
 * reports as numbers and as text. A paused watch holds its span still, so exact values can be
 * asserted; once it has run, the tests use bounds, because time passes between the calls, except
 * where the span saturates. A watch made from a duration alone begins paused at that time, which
 * gives the unit and format tests a fixed input.
 */
#include "framework/core/time/stopwatch.hpp"

#include <gtest/gtest.h>

#include <limits>

using hvn::Duration;
using hvn::MicrosecondsF;
using hvn::Stopwatch;

namespace {

struct State {
    bool started;
    bool paused;
    bool running;
};

// The step text names the call just made, so a failure shows which transition broke.
void ExpectState(const Stopwatch& sw, State expected, const char* step) {
    EXPECT_EQ(sw.isStarted(), expected.started) << step;
    EXPECT_EQ(sw.isPaused(), expected.paused) << step;
    EXPECT_EQ(sw.isRunning(), expected.running) << step;
}

constexpr State kNotStarted{false, false, false};
constexpr State kPaused{true, true, false};
constexpr State kRunning{true, false, true};

} // namespace

TEST(Stopwatch, NotStarted) {
    Stopwatch sw;
    ExpectState(sw, kNotStarted, "made");
    EXPECT_EQ(sw.us64(), 0);
    EXPECT_EQ(sw.elapsed().count(), 0.0);
    EXPECT_EQ(sw.format(), U"0:00:00.00");

    sw.resume();
    ExpectState(sw, kNotStarted, "resume does not start");
    sw.pause();
    ExpectState(sw, kNotStarted, "pause does not start");
    EXPECT_EQ(sw.us64(), 0);

    sw.start();
    ExpectState(sw, kRunning, "start");
    ExpectState(Stopwatch(true), kRunning, "made started");
}

TEST(Stopwatch, MadeFromDurationIsPausedAtThatTime) {
    // 3723.456 s is 1 h 2 min 3.456 s; two fraction digits show .45 because the rest is cut, not
    // rounded.
    Stopwatch sw(Duration(3723.456));
    ExpectState(sw, kPaused, "made");
    EXPECT_EQ(sw.us64(), 3'723'456'000);
    EXPECT_EQ(sw.format(), U"1:02:03.45");
    EXPECT_EQ(sw.format(U"hh:mm"), U"01:02");

    sw.pause();
    ExpectState(sw, kPaused, "paused again");
    EXPECT_EQ(sw.us64(), 3'723'456'000);

    // On a paused watch start continues from the held span instead of going back to zero.
    sw.start();
    ExpectState(sw, kRunning, "start resumes");
    EXPECT_GE(sw.us64(), 3'723'456'000);
    sw.pause();
    EXPECT_GE(sw.us64(), 3'723'456'000);
    sw.resume();
    ExpectState(sw, kRunning, "resume");

    Stopwatch running(Duration(2.0), true);
    ExpectState(running, kRunning, "made from a duration, started");
    EXPECT_GE(running.us64(), 2'000'000);
}

TEST(Stopwatch, UnitsOfAPausedTime) {
    const Stopwatch sw(Duration(3723.456));
    EXPECT_EQ(sw.d(), 0);
    EXPECT_EQ(sw.h(), 1);
    // The unit covers the whole span: 3723 s is 62 full minutes, not the 2 left after the hour.
    EXPECT_EQ(sw.min(), 62);
    EXPECT_EQ(sw.s(), 3723);
    EXPECT_EQ(sw.ms(), 3'723'456);
    // 3,723,456,000 is above the int32 maximum of 2,147,483,647, so the 32-bit getter gives
    // -571,511,296; us64 holds the full value.
    EXPECT_EQ(sw.us(), static_cast<hvn::int32>(3'723'456'000 - 4'294'967'296)); // low 32 bits
    EXPECT_EQ(sw.s64(), 3723);
    EXPECT_EQ(sw.us64(), 3'723'456'000);
    EXPECT_DOUBLE_EQ(sw.hF(), 3'723'456'000 / 3'600'000'000.0);
    EXPECT_DOUBLE_EQ(sw.minF(), 3'723'456'000 / 60'000'000.0);
    EXPECT_DOUBLE_EQ(sw.sF(), 3723.456);
    EXPECT_DOUBLE_EQ(sw.msF(), 3'723'456.0);
    EXPECT_DOUBLE_EQ(sw.usF(), 3'723'456'000.0);
    EXPECT_DOUBLE_EQ(sw.elapsed().count(), 3723.456);

    const Stopwatch days(Duration(2.5 * 86'400));
    EXPECT_EQ(days.d(), 2);
    EXPECT_EQ(days.d64(), 2);
    EXPECT_DOUBLE_EQ(days.dF(), 2.5);
    EXPECT_EQ(days.h64(), 60);
    EXPECT_EQ(days.min64(), 3600);
    EXPECT_EQ(days.ms64(), 216'000'000);
}

TEST(Stopwatch, ResetRestartSet) {
    Stopwatch sw(Duration(1e6));
    sw.reset();
    ExpectState(sw, kNotStarted, "reset");
    EXPECT_EQ(sw.us64(), 0);

    sw = Stopwatch(Duration(1e6));
    sw.restart();
    ExpectState(sw, kRunning, "restart");
    sw.pause();
    // The earlier span was 1e6 s, or 1e12 us, so a smaller reading shows that restart dropped it.
    EXPECT_LT(sw.us64(), 1'000'000'000'000); // counted from zero again

    // The watch is paused here, so set both replaces the span and starts it running.
    sw.set(Duration(5.0));
    ExpectState(sw, kRunning, "set");
    sw.pause();
    EXPECT_GE(sw.us64(), 5'000'000);
}

TEST(Stopwatch, ComparesWithMicroseconds) {
    // 2.0 s equals 2,000,000 us, so at that value neither < nor > holds.
    const Stopwatch sw(Duration(2.0));
    EXPECT_TRUE(sw < MicrosecondsF(2'000'001));
    EXPECT_FALSE(sw < MicrosecondsF(2'000'000));
    EXPECT_TRUE(sw > MicrosecondsF(1'999'999));
    EXPECT_FALSE(sw > MicrosecondsF(2'000'000));
    EXPECT_TRUE(sw < Duration(3.0));
    EXPECT_TRUE(sw > Duration(1.0));
}

TEST(Stopwatch, NegativeAndHugeSpans) {
    EXPECT_EQ(Stopwatch(Duration(-1.5)).format(U"s.x"), U"-1.5");
    // Running on from a span beyond the int64 range saturates instead of overflowing.
    const Stopwatch huge(Duration(1e300), true);
    EXPECT_EQ(huge.us64(), std::numeric_limits<hvn::int64>::max());
}

TEST(Stopwatch, Formatter) {
    hvn::FormatData data;
    Formatter(data, Stopwatch(Duration(3723.456)));
    EXPECT_EQ(data.text, U"1:02:03.45");
}
