/*
 * Checks how a date-time turns into text, which field values count as valid, what equality
 * compares and what the clock reads. Formatting and validity walk tables of cases, the latter
 * shared through a header. The clock test sets its time zone through a scoped object before any
 * reading, so that local time has a known distance from UTC.
 */
#include "framework/core/time/date_time.hpp"

#include <gtest/gtest.h>

#include "tests/framework/core/scoped_time_zone.hpp"
#include "tests/framework/core/time/date_time_validity.hpp"

using hvn::Date;
using hvn::DateTime;
using hvn::String;

TEST(DateTime, Format) {
    // Runs of S give the leading digits of the three-digit millisecond, cut and not rounded: 678
    // gives 6, 67 and 678, while 8 is 008 under SSS. The h patterns take the hour modulo 12, so
    // 12:05 becomes 00:05 PM.
    const struct {
        DateTime time;
        const char32_t* format;
        const char32_t* expected;
    } cases[] = {
        {{2024, 2, 29, 13, 4, 5, 678}, U"yyyy/M/d HH:mm:ss", U"2024/2/29 13:04:05"},
        {{2024, 2, 29, 13, 4, 5, 678}, U"S SS SSS", U"6 67 678"},
        {{2024, 2, 29, 13, 4, 5, 8}, U"ss.SSS", U"05.008"},
        {{2024, 2, 29, 12, 5}, U"hh:mm a", U"00:05 PM"},
        {{2024, 2, 29, 0, 5}, U"hh:mm a", U"00:05 AM"},
        {{2024, 2, 29, 11, 59}, U"h:mm a", U"11:59 AM"},
        {{2024, 2, 29, 23, 59}, U"h:mm a", U"11:59 PM"},
        {{2024, 2, 29, 9, 0}, U"HH H", U"09 9"},
        {{2000, 1, 1, 7, 8, 9}, U"EEE MMM d 'at' H:mm", U"Sat Jan 1 at 7:08"},
        // Single m and s are not patterns of a date-time.
        {{2024, 2, 29, 13, 4, 5}, U"m s", U" "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.time.format(c.format), c.expected) << String(c.format).toUTF8();
    }
    const DateTime time(2024, 2, 29, 13, 4, 5, 678);
    EXPECT_EQ(time.format(), U"2024/2/29 13:04:05");
    hvn::FormatData data;
    Formatter(data, time);
    EXPECT_EQ(data.text, U"2024/2/29 13:04:05");
}

TEST(DateTime, Validity) {
    for (const auto& c : hvn::test::DateTimeValidityCases) {
        EXPECT_EQ(c.time.isValid(), c.valid) << c.time.format(U"yyyy-MM-dd HH:mm:ss.SSS").toUTF8();
    }
}

TEST(DateTime, EqualityComparesAllFields) {
    const DateTime base(2024, 2, 29, 13, 4, 5, 678);
    EXPECT_EQ(base, DateTime(Date(2024, 2, 29), 13, 4, 5, 678));
    // From the second entry on, a single field differs from base, month down to millisecond.
    const DateTime others[] = {
        {2025, 2, 28, 13, 4, 5, 678}, {2024, 3, 29, 13, 4, 5, 678}, {2024, 2, 28, 13, 4, 5, 678},
        {2024, 2, 29, 14, 4, 5, 678}, {2024, 2, 29, 13, 5, 5, 678}, {2024, 2, 29, 13, 4, 6, 678},
        {2024, 2, 29, 13, 4, 5, 679},
    };
    for (const auto& other : others) {
        EXPECT_NE(base, other) << other.format(U"yyyy-MM-dd HH:mm:ss.SSS").toUTF8();
    }
}

TEST(DateTime, NowIsLocalAndNowUTCIsUniversal) {
    // A POSIX zone string counts hours west of Greenwich, so JST-9 means UTC+9.
    const ScopedTimeZone tz("JST-9");
    // Retried so a read across an hour boundary cannot fail.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DateTime before = DateTime::NowUTC();
        const DateTime local = DateTime::Now();
        const DateTime after = DateTime::NowUTC();
        if (before.hour != after.hour) {
            continue;
        }
        EXPECT_TRUE(local.isValid());
        EXPECT_TRUE(before.isValid());
        // The modulo carries past midnight: 20 h UTC is 5 h local.
        EXPECT_EQ(local.hour, (before.hour + 9) % 24);
        return;
    }
    FAIL() << "the hour kept changing";
}
