/*
 * Checks Date and its mapping to day numbers, where 0001-01-01 is day 0. Day arithmetic goes
 * through DayNumber, an addition and DateFromDayNumber, so these two are tested on chosen dates
 * and then on a walk over every day up to the year 3000. The other tests cover leap years,
 * validity, weekday names and format patterns. A Date may hold values that are no real date;
 * isValid tells them apart.
 */
#include "framework/core/time/date.hpp"

#include <gtest/gtest.h>

#include "framework/core/time/date_time.hpp"

using hvn::Date;
using hvn::DateTime;
using hvn::String;
using hvn::detail::DateFromDayNumber;
using hvn::detail::DayNumber;

namespace {

// Serves as the label in failure messages and so must also cope with invalid dates.
std::string Text(const Date& d) {
    return d.format(U"yyyy-MM-dd").toUTF8();
}

} // namespace

TEST(Date, DayNumbers) {
    // Ends of cycles are where plain division goes wrong. Five cycles of 146,097 days make
    // 730,485, so 730,484 is the last day of the fifth, and 146,096 / 36,524 gives century 4 where
    // 0 to 3 exist. Likewise 731,945 is day 1460 of its 4-year cycle, and 1460 / 365 gives year 4.
    const struct {
        Date date;
        hvn::int64 dayNumber;
    } cases[] = {
        {{1, 1, 1}, 0},
        {{1970, 1, 1}, 719'162},
        {{1999, 12, 31}, 730'118},
        {{2000, 1, 1}, 730'119},
        {{2000, 2, 29}, 730'178},
        {{2000, 3, 1}, 730'179},
        {{2000, 12, 31}, 730'484}, // last day of a 400-year cycle
        {{2004, 12, 31}, 731'945}, // last day of a 4-year cycle
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayNumber(c.date), c.dayNumber) << Text(c.date);
        EXPECT_EQ(DateFromDayNumber(c.dayNumber), c.date) << c.dayNumber;
    }
}

TEST(Date, DayNumbersRoundTripAndAgreeWithDayOfWeek) {
    // Day 0 (0001-01-01) is a Monday; every later day advances the week by one.
    Date previous = DateFromDayNumber(-1);
    // previous starts one day before day 0, so the first turn already passes the check for a
    // change of year. ASSERT ends the walk at the first wrong day instead of reporting all that
    // follow.
    for (hvn::int64 n = 0; n < DayNumber({3000, 1, 1}); ++n) {
        const Date date = DateFromDayNumber(n);
        ASSERT_TRUE(date.isValid()) << n;
        ASSERT_EQ(DayNumber(date), n) << Text(date);
        // Weekdays count from Sunday as 0, so day 0, a Monday, gives 1 and day 6 gives 0.
        ASSERT_EQ(date.dayOfWeek(), (n + 1) % 7) << Text(date);
        // Two conversions with the same mistake would still round-trip. Comparing neighbours shows
        // that no date is skipped or repeated: either the day goes up by one, or day 1 follows the
        // last day of the month before.
        const bool nextDay = date.year == previous.year && date.month == previous.month && date.day == previous.day + 1;
        const bool nextMonth = date.day == 1 && previous.day == previous.daysInMonth() &&
                               (date.month == previous.month + 1 || (date.month == 1 && date.year == previous.year + 1));
        ASSERT_TRUE(nextDay || nextMonth) << Text(previous) << " -> " << Text(date);
        previous = date;
    }
}

TEST(Date, DayArithmeticAcrossMonthAndYearEnds) {
    // Century years are leap years only when 400 divides them, so the day before March 1 is the
    // 29th in 2000 but the 28th in 1900.
    const struct {
        Date from;
        int days;
        Date to;
    } cases[] = {
        {{1999, 12, 31}, +1, {2000, 1, 1}},
        {{2000, 3, 1}, -1, {2000, 2, 29}},
        {{2023, 3, 1}, -1, {2023, 2, 28}},
        {{1900, 3, 1}, -1, {1900, 2, 28}},
        {{2024, 1, 31}, +1, {2024, 2, 1}},
        {{2024, 1, 1}, -1, {2023, 12, 31}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateFromDayNumber(DayNumber(c.from) + c.days), c.to) << Text(c.from) << " " << c.days;
    }
}

TEST(Date, TodayYesterdayTomorrow) {
    // Retried so a run across midnight cannot fail.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const Date today = Date::Today();
        const Date yesterday = Date::Yesterday();
        const Date tomorrow = Date::Tomorrow();
        const bool todayStillToday = today.isToday();
        // The date is read again after the three samples. If it has changed, they may belong to
        // different days and the attempt is dropped.
        if (Date::Today() != today || !todayStillToday) {
            continue;
        }
        EXPECT_TRUE(today.isValid());
        EXPECT_EQ(DayNumber(yesterday), DayNumber(today) - 1);
        EXPECT_EQ(DayNumber(tomorrow), DayNumber(today) + 1);
        EXPECT_FALSE(tomorrow.isToday());
        return;
    }
    FAIL() << "the date kept changing";
}

TEST(Date, LeapYearsAndMonthLengths) {
    const struct {
        int year;
        bool leap;
    } years[] = {{1900, false}, {2000, true}, {2023, false}, {2024, true}, {2100, false}, {2400, true}};
    for (const auto& y : years) {
        const Date date(y.year, 2, 1);
        EXPECT_EQ(date.isLeapYear(), y.leap) << y.year;
        EXPECT_EQ(date.daysInMonth(), y.leap ? 29 : 28) << y.year;
        EXPECT_EQ(date.daysInYear(), y.leap ? 366 : 365) << y.year;
    }
    EXPECT_EQ(Date(2023, 4, 1).daysInMonth(), 30);
    EXPECT_EQ(Date(2023, 12, 1).daysInMonth(), 31);
    // A month outside 1 to 12 has 0 days; it is not an error.
    EXPECT_EQ(Date(2023, 13, 1).daysInMonth(), 0);
    EXPECT_EQ(Date(2023, 0, 1).daysInMonth(), 0);
}

TEST(Date, Validity) {
    const struct {
        Date date;
        bool valid;
    } cases[] = {
        {{2024, 2, 29}, true}, {{2023, 2, 29}, false}, {{1900, 2, 29}, false}, {{2000, 2, 29}, true},
        {{2023, 4, 30}, true}, {{2023, 4, 31}, false}, {{2023, 1, 0}, false},  {{2023, 0, 1}, false},
        {{2023, 13, 1}, false}, {{2023, 12, 31}, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.isValid(), c.valid) << Text(c.date);
    }
}

TEST(Date, DayOfWeekAndNames) {
    const struct {
        Date date;
        int dayOfWeek;
        const char32_t* english;
        const char32_t* japanese;
    } cases[] = {
        {{2000, 1, 1}, 6, U"Saturday", U"\u571F"},
        {{2024, 1, 1}, 1, U"Monday", U"\u6708"},
        {{2024, 2, 29}, 4, U"Thursday", U"\u6728"},
        {{1970, 1, 1}, 4, U"Thursday", U"\u6728"},
        {{2023, 12, 31}, 0, U"Sunday", U"\u65E5"},
        {{2024, 3, 5}, 2, U"Tuesday", U"\u706B"},
        {{2024, 3, 6}, 3, U"Wednesday", U"\u6C34"},
        {{2024, 3, 8}, 5, U"Friday", U"\u91D1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.dayOfWeek(), c.dayOfWeek) << Text(c.date);
        EXPECT_EQ(c.date.dayOfWeekEnglish(), c.english) << Text(c.date);
        EXPECT_EQ(c.date.dayOfWeekJapanese(), c.japanese) << Text(c.date);
    }
    // Far before year 1 the weekday formula goes negative.
    const Date ancient(-1001, 3, 1);
    // Makes sure the date really leaves the range 0 to 6; otherwise the fallback text below would
    // not be what is tested.
    ASSERT_LT(ancient.dayOfWeek(), 0);
    EXPECT_EQ(ancient.dayOfWeekEnglish(), U"null");
    EXPECT_EQ(ancient.dayOfWeekJapanese(), U"null");
}

TEST(Date, Format) {
    // A run of one letter is one field and its length picks the form: for September, MMMM is the
    // full name and MMM the short one. Text in single quotes is copied. Time fields give nothing
    // but the characters between them stay, which leaves the colons and blanks.
    const struct {
        Date date;
        const char32_t* format;
        const char32_t* expected;
    } cases[] = {
        {{2000, 1, 1}, U"yyyy/M/d", U"2000/1/1"},
        {{2000, 1, 1}, U"yyyy-MM-dd", U"2000-01-01"},
        {{5, 1, 1}, U"yyyy", U"0005"},
        {{2009, 1, 1}, U"yy y", U"09 2009"},
        {{2024, 9, 7}, U"MMMM MMM", U"September Sep"},
        {{2000, 1, 1}, U"EEEE, MMMM d, yyyy", U"Saturday, January 1, 2000"},
        {{2000, 1, 1}, U"EEE E", U"Sat \u571F"},
        {{2000, 1, 1}, U"yyyy'年'M'月'd'日'(E)", U"2000\u5E741\u67081\u65E5(\u571F)"},
        // Time patterns are not date patterns.
        {{2000, 1, 1}, U"HH", U""},
        {{2000, 1, 1}, U"d HH:mm:ss a SSS", U"1 ::  "},
        // Month names exist only for months 1 to 12.
        {{2000, 13, 1}, U"MMMM|MMM|M", U"||13"},
        {{2000, 0, 1}, U"MMMM", U""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.date.format(c.format), c.expected) << String(c.format).toUTF8();
    }
    // The default pattern does not pad the month, and Formatter must give the same text.
    EXPECT_EQ(Date(2024, 2, 29).format(), U"2024/2/29");
    hvn::FormatData data;
    Formatter(data, Date(2024, 2, 29));
    EXPECT_EQ(data.text, U"2024/2/29");
}
