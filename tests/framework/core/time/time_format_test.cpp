/*
 * Checks how a span in seconds becomes text under a pattern, first with a table of spans, patterns
 * and expected results, then with spans that are not a number or are too large to count. Runs of
 * one letter form the patterns, and quoted text is copied as it stands.
 */
#include "framework/core/time/time_format.hpp"

#include <gtest/gtest.h>

#include <limits>

using hvn::Duration;
using hvn::String;
using hvn::detail::FormatDuration;

namespace {

struct DurationCase {
    double seconds;
    const char32_t* format;
    const char32_t* expected;
};

// H, M, S and X give the whole span in their unit, the small letters what the larger units leave
// over: 90061.5 s is 25 under H but 1 under h. Fraction digits are cut: 0.0625 under xxx is 062.
const DurationCase kDurationCases[] = {
    {3723.456, U"H:mm:ss.xx", U"1:02:03.45"},
    {3723.456, U"hh:mm", U"01:02"},
    {3723.456, U"S", U"3723"},
    {3723.456, U"Hm", U"12"}, // a new letter ends the run
    {-1.5, U"s.x", U"-1.5"},
    {-1.5, U"SS", U"-01"},
    {0.0, U"H:mm:ss.xx", U"0:00:00.00"},
    // 1 day, 1 hour, 1 minute, 1.5 seconds.
    {90061.5, U"d:hh:mm:ss.xxx", U"1:01:01:01.500"},
    {90061.5, U"DD dd D", U"01 01 1"},
    {90061.5, U"H HH h", U"25 25 1"},
    {90061.5, U"M MM m", U"1501 1501 1"},
    {90061.5, U"S SS s", U"90061 90061 1"},
    {90061.5, U"X x xx xxx", U"90061500 5 50 500"},
    {0.0625, U"x xx xxx", U"0 06 062"},
    // Runs that are not patterns produce nothing.
    {7200.0, U"HHH:mm", U":00"},
    {7200.0, U"Q xxxx", U" "},
    // Quoting.
    {3723.456, U"H 'hours' m", U"1 hours 2"},
    {3723.456, U"'H:m' H", U"H:m 1"},
    {0.0, U"'It''s' s", U"It's 0"},
    {0.0, U"s''s", U"0'0"},
    {0.0, U"''", U"'"},
    {0.0, U"'unterminated s", U"unterminated s"},
    {0.0, U"", U""},
    {0.0, U"\u6642H", U"\u66420"}, // only ASCII letters form runs
};

} // namespace

TEST(DurationFormat, Patterns) {
    for (const auto& c : kDurationCases) {
        EXPECT_EQ(FormatDuration(Duration(c.seconds), c.format), c.expected)
            << c.seconds << " s with \"" << String(c.format).toUTF8() << '"';
    }
}

TEST(DurationFormat, OutOfRangeSpansSaturateInsteadOfOverflowing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(FormatDuration(Duration(nan), U"S"), U"0");
    // The span stops at the int64 range in microseconds: 9223372036854775807 us is
    // 9223372036854775 whole milliseconds, or 9223372036854 whole seconds.
    EXPECT_EQ(FormatDuration(Duration(1e300), U"X"), U"9223372036854775");
    EXPECT_EQ(FormatDuration(Duration(-1e300), U"X"), U"-9223372036854775");
    EXPECT_EQ(FormatDuration(Duration(-std::numeric_limits<double>::infinity()), U"S"), U"-9223372036854");
}
