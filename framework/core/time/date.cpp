/*
 * Does the calendar arithmetic for Date: leap years, month lengths, weekdays and the conversion to
 * and from a running day number. Moving by days goes through that number, so month and year ends
 * need no cases of their own. Fields may hold anything, so each use of month as a table index is
 * guarded by IsMonth().
 */
#include "framework/core/time/date.hpp"

#include "framework/core/time/date_time.hpp"
#include "framework/core/time/time_format.hpp"

namespace hvn {

namespace {

// Indexed by [is leap year][month - 1], as is the table below.
constexpr int32 kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};
constexpr int32 kDaysInMonth[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

constexpr StringView kDayNamesEnglish[7] = {
    U"Sunday", U"Monday", U"Tuesday", U"Wednesday", U"Thursday", U"Friday", U"Saturday",
};
constexpr StringView kDayNamesJapanese[7] = {
    U"\u65E5", U"\u6708", U"\u706B", U"\u6C34", U"\u6728", U"\u91D1", U"\u571F",
};

constexpr bool IsLeapYear(int64 year) noexcept {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr bool IsMonth(int32 month) noexcept { return 1 <= month && month <= 12; }

// Rounds toward negative infinity where plain division rounds toward zero: FloorDiv(-1, 146097) is
// -1, which leaves DateFromDayNumber() a remainder of 146,096 instead of a negative one.
constexpr int64 FloorDiv(int64 a, int64 b) noexcept {
    const int64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

// The conversion to Date drops the time of day.
Date Date::Today() { return DateTime::Now(); }

Date Date::Yesterday() { return detail::DateFromDayNumber(detail::DayNumber(Today()) - 1); }

Date Date::Tomorrow() { return detail::DateFromDayNumber(detail::DayNumber(Today()) + 1); }

bool Date::isToday() const { return *this == Today(); }

bool Date::isLeapYear() const noexcept { return IsLeapYear(year); }

int32 Date::daysInMonth() const noexcept {
    return IsMonth(month) ? kDaysInMonth[isLeapYear()][month - 1] : 0;
}

int32 Date::daysInYear() const noexcept { return isLeapYear() ? 366 : 365; }

bool Date::isValid() const noexcept {
    return IsMonth(month) && 1 <= day && day <= daysInMonth();
}

int32 Date::dayOfWeek() const noexcept {
    // Zeller-style congruence; January and February count as months of the previous year.
    const int64 y = year;
    const int64 m = month;
    const int64 d = day;
    // For 2024-01-01 the first branch gives 1 + 2024 + 35 + 5 + 505 - 20 - 1 = 2549, and 2549 % 7
    // is 1, a Monday.
    const int64 sum = (m == 1 || m == 2)
        ? d + y + (13 * m + 164) / 5 + (y - 1) / 400 + (y - 1) / 4 - (y - 1) / 100 - 1
        : d + y + (13 * m + 8) / 5 + y / 400 + y / 4 - y / 100;
    return static_cast<int32>(sum % 7);
}

String Date::dayOfWeekEnglish() const {
    const int32 dow = dayOfWeek();
    return dow < 0 ? String(U"null") : String(kDayNamesEnglish[dow]);
}

String Date::dayOfWeekJapanese() const {
    const int32 dow = dayOfWeek();
    return dow < 0 ? String(U"null") : String(kDayNamesJapanese[dow]);
}

String Date::format(StringView format) const {
    return detail::FormatDateTime(DateTime(*this), format, true);
}

void Formatter(FormatData& data, const Date& date) { data.text.append(date.format()); }

namespace detail {

// Counts the days of the full years before this one, then those of the months and days before it:
// 2024-03-01 gives 738,885 + 60 + 0 = 738,945. The day is not checked, so January 32 counts as
// February 1.
int64 DayNumber(const Date& date) noexcept {
    const int64 y = int64{date.year} - 1;
    // A month outside 1 to 12 adds no days before it.
    const int64 before = IsMonth(date.month) ? kDaysBeforeMonth[IsLeapYear(date.year)][date.month - 1] : 0;
    return 365 * y + y / 4 - y / 100 + y / 400 + before + int64{date.day} - 1;
}

// Peels off cycles of 400, 100, 4 and 1 years, leaving the day within the year in rest. Day
// 146,096 would give a fourth century and a fourth single year; both are held at 3, so it comes
// out as 400-12-31 and not as a day of year 401.
Date DateFromDayNumber(int64 dayNumber) noexcept {
    constexpr int64 kDaysPer400Years = 146'097;
    constexpr int64 kDaysPer100Years = 36'524;
    constexpr int64 kDaysPer4Years = 1'461;
    const int64 cycles400 = FloorDiv(dayNumber, kDaysPer400Years);
    int64 rest = dayNumber - cycles400 * kDaysPer400Years;
    // The last day of a 400-year cycle (and of a 4-year cycle) belongs to the preceding year.
    const int64 cycles100 = rest / kDaysPer100Years == 4 ? 3 : rest / kDaysPer100Years;
    rest -= cycles100 * kDaysPer100Years;
    const int64 cycles4 = rest / kDaysPer4Years;
    rest -= cycles4 * kDaysPer4Years;
    const int64 years = rest / 365 == 4 ? 3 : rest / 365;
    rest -= years * 365;

    const int64 year = cycles400 * 400 + cycles100 * 100 + cycles4 * 4 + years + 1;
    const auto& before = kDaysBeforeMonth[IsLeapYear(year)];
    // Searches down from December; January has 0 days before it, so the loop ends there at the
    // latest.
    int32 month = 12;
    while (before[month - 1] > rest) {
        --month;
    }
    return Date(static_cast<int32>(year), month, static_cast<int32>(rest - before[month - 1] + 1));
}

} // namespace detail

} // namespace hvn
