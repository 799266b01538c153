#pragma once
// The pattern formatter shared by durations, dates and date-times.
//
// The format text is walked once. A run of one repeated ASCII letter is a pattern and is replaced
// by its value; a run not in the pattern table ("HHH", a time pattern in a Date) produces nothing.
// Other characters are copied. 'text' is copied without its apostrophes (letters included);
// '' gives one apostrophe, inside or outside quotes.
//
// Duration patterns (the span taken in whole microseconds, truncated; a negative span gets a
// leading '-'):
//   D d: days (DD dd padded to 2)   H: hours        h: hours of the day   (HH hh padded to 2)
//   M: minutes   m: minutes of the hour   S: seconds   s: seconds of the minute   (doubled: padded)
//   X: whole milliseconds   x: tenths   xx: hundredths   xxx: milliseconds of the second
//
// Date patterns: yyyy yy y, MMMM (month name) MMM (its first three letters) MM M, dd d,
// EEEE (English weekday) EEE (its first three letters) E (Japanese weekday).
// DateTime adds: a (AM/PM), HH H, hh h (12-hour), mm, ss, S SS SSS (tenths, hundredths,
// milliseconds).
#include "framework/core/text/string.hpp"
#include "framework/core/time/date_time.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn::detail {

String FormatDuration(const Duration& duration, StringView format);
// dateOnly limits the table to the date patterns (Date::format).
String FormatDateTime(const DateTime& dateTime, StringView format, bool dateOnly);

} // namespace hvn::detail
