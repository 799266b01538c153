/*
 * Reads the system's real-time clock into a DateTime, as local time or UTC, and checks and formats
 * such values.
 */
#include "framework/core/time/date_time.hpp"

#include <algorithm>
#include <ctime>

#include "framework/core/time/time_format.hpp"

namespace hvn {

namespace {

DateTime ReadSystemClock(bool utc) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // tm counts years from 1900 and months from 0, so 124 and 0 become January 2024. Nanoseconds
    // are cut to whole milliseconds, so 999,999,999 gives 999 and never 1000.
    tm parts{};
    if (utc) {
        gmtime_r(&now.tv_sec, &parts);
    } else {
        localtime_r(&now.tv_sec, &parts);
    }
    // A leap second (tm_sec 60) is shown as the last second of its minute.
    return DateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                    std::min(parts.tm_sec, 59), static_cast<int32>(now.tv_nsec / 1'000'000));
}

} // namespace

DateTime DateTime::Now() { return ReadSystemClock(false); }

DateTime DateTime::NowUTC() { return ReadSystemClock(true); }

bool DateTime::isValid() const noexcept {
    // The date part is checked by the base, so February 30 fails here too.
    return Date::isValid() && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
           milliseconds >= 0 && milliseconds <= 999;
}

String DateTime::format(StringView format) const { return detail::FormatDateTime(*this, format, false); }

void Formatter(FormatData& data, const DateTime& dateTime) { data.text.append(dateTime.format()); }

} // namespace hvn
