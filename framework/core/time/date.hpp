#pragma once
// hvn::Date: a day of the proleptic Gregorian calendar. A plain value; fields are not
// validated (see isValid).
#include "framework/core/base/types.hpp"
#include "framework/core/text/format_data.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

struct Date {
    int32 year = 1;
    int32 month = 1; // 1 to 12
    int32 day = 1;   // 1 to 31

    constexpr Date() noexcept = default;
    constexpr Date(int32 y, int32 m, int32 d) noexcept : year(y), month(m), day(d) {}

    // The local date.
    static Date Today();
    static Date Yesterday();
    static Date Tomorrow();

    bool isToday() const;
    bool isLeapYear() const noexcept;
    // 0 when month is outside 1 to 12.
    int32 daysInMonth() const noexcept;
    int32 daysInYear() const noexcept;
    bool isValid() const noexcept;
    // 0 Sunday to 6 Saturday; may be negative for years before 1.
    int32 dayOfWeek() const noexcept;
    // "Sunday" ... "Saturday"; "null" for a negative dayOfWeek.
    String dayOfWeekEnglish() const;
    // One kanji, Sunday U+65E5 first; "null" for a negative dayOfWeek.
    String dayOfWeekJapanese() const;

    // Date patterns only ("yyyy", "MMMM", "dd", "EEE", ...; see time_format.hpp). Time patterns
    // produce nothing.
    String format(StringView format = U"yyyy/M/d") const;

    friend constexpr bool operator==(const Date&, const Date&) noexcept = default;
};

// Appends format("yyyy/M/d").
void Formatter(FormatData& data, const Date& date);

namespace detail {
// Days since 0001-01-01 (day 0).
int64 DayNumber(const Date& date) noexcept;
// The inverse of DayNumber.
Date DateFromDayNumber(int64 dayNumber) noexcept;
} // namespace detail

} // namespace hvn
