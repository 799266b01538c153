#pragma once
// hvn::DateTime: a Date followed by the time of day. A plain value; fields are not validated
// (see isValid).
#include "framework/core/time/date.hpp"

namespace hvn {

struct DateTime : Date {
    int32 hour = 0; // 0 to 23
    int32 minute = 0;
    int32 second = 0;
    int32 milliseconds = 0;

    constexpr DateTime() noexcept = default;
    constexpr DateTime(int32 y, int32 mo, int32 d, int32 h = 0, int32 mi = 0, int32 s = 0, int32 ms = 0) noexcept
        : Date(y, mo, d), hour(h), minute(mi), second(s), milliseconds(ms) {}
    constexpr explicit DateTime(const Date& date, int32 h = 0, int32 mi = 0, int32 s = 0, int32 ms = 0) noexcept
        : Date(date), hour(h), minute(mi), second(s), milliseconds(ms) {}

    // The local time.
    static DateTime Now();
    static DateTime NowUTC();

    // A valid date and hour 0-23, minute 0-59, second 0-59, milliseconds 0-999.
    bool isValid() const noexcept;

    // Date and time patterns ("yyyy/M/d HH:mm:ss", "hh:mm a", "SSS", ...; see time_format.hpp).
    String format(StringView format = U"yyyy/M/d HH:mm:ss") const;

    friend constexpr bool operator==(const DateTime&, const DateTime&) noexcept = default;
};

// Appends format("yyyy/M/d HH:mm:ss").
void Formatter(FormatData& data, const DateTime& dateTime);

} // namespace hvn
