/*
 * Turns a span or a calendar time into text by splitting the format into letter runs and looking
 * each run up in a constant table of patterns and functions. FormatDuration and FormatDateTime
 * prepare the values and choose the table; WalkPattern scans the format and calls back for each
 * run, and AppendFromTable appends the matching text. No state is kept between calls.
 */
#include "framework/core/time/time_format.hpp"

#include <array>

#include "framework/core/text/formatter.hpp"

namespace hvn::detail {

namespace {

// Only ASCII letters form runs, so a character such as U+5E74 in a date format is copied as it
// stands.
bool IsAsciiLetter(char32_t ch) noexcept {
    return (U'A' <= ch && ch <= U'Z') || (U'a' <= ch && ch <= U'z');
}

String Padded(String digits, size_t width) {
    return std::move(digits).padLeft(width, U'0');
}

// Walks `format`, appending literal text to `out` and handing each letter run to appendRun.
template <class AppendRun>
String WalkPattern(StringView format, String out, AppendRun&& appendRun) {
    // The pending run is runLength characters from runStart; runStart has a meaning only while
    // runLength is not zero.
    size_t runStart = 0;
    size_t runLength = 0;
    bool quoted = false;
    const auto endRun = [&] {
        if (runLength != 0) {
            appendRun(out, format.substr(runStart, runLength));
            runLength = 0;
        }
    };
    for (size_t i = 0; i < format.size(); ++i) {
        const char32_t ch = format[i];
        if (IsAsciiLetter(ch)) {
            if (quoted) {
                out.push_back(ch);
                continue;
            }
            // A different letter closes the run before it, so "ddHH" gives "dd" and then "HH"
            // without a separator.
            if (runLength != 0 && ch != format[runStart]) {
                endRun();
            }
            if (runLength == 0) {
                runStart = i;
            }
            ++runLength;
            continue;
        }
        // The run's value must reach the output before this character does. An apostrophe ends a
        // run too.
        endRun();
        if (ch != U'\'') {
            out.push_back(ch);
        } else if (i + 1 < format.size() && format[i + 1] == U'\'') {
            out.push_back(U'\'');
            // Skips the second apostrophe, which would otherwise be read as a quote of its own;
            // the quoted state does not change.
            ++i;
        } else {
            quoted = !quoted;
        }
    }
    // The format may end in a run: in "H:mm" no later character closes "mm".
    endRun();
    return out;
}

// Compares the whole run, so "D" never matches the "DD" entry. A count below the table size hides
// the entries after it.
template <class Table, class... Args>
void AppendFromTable(const Table& table, size_t count, String& out, StringView run, const Args&... args) {
    for (size_t i = 0; i < count; ++i) {
        if (table[i].pattern == run) {
            out.append(table[i].value(args...));
            return;
        }
    }
}

// ---- Durations ----

struct DurationParts {
    // FormatDuration removes the sign first. The fields below are totals of the whole span, not
    // remainders: 90,061,234,567 us gives D 1, H 25, M 1501 and S 90061.
    int64 us;
    int64 D; // whole days
    int64 H; // whole hours
    int64 M; // whole minutes
    int64 S; // whole seconds
};

struct DurationPattern {
    StringView pattern;
    String (*value)(const DurationParts&);
};

// h, m, s and the x patterns subtract the next larger unit's total to leave a remainder. For
// 90,061,234,567 us, m is 1501 - 60 * 25 = 1, s is 90061 - 60 * 1501 = 1 and xx is 9006123 - 100 *
// 90061 = 23.
constexpr DurationPattern kDurationPatterns[] = {
    {U"DD", [](const DurationParts& p) { return Padded(ToString(p.D), 2); }},
    {U"dd", [](const DurationParts& p) { return Padded(ToString(p.D), 2); }},
    {U"D", [](const DurationParts& p) { return ToString(p.D); }},
    {U"d", [](const DurationParts& p) { return ToString(p.D); }},
    {U"HH", [](const DurationParts& p) { return Padded(ToString(p.H), 2); }},
    {U"H", [](const DurationParts& p) { return ToString(p.H); }},
    {U"hh", [](const DurationParts& p) { return Padded(ToString(p.H - 24 * p.D), 2); }},
    {U"h", [](const DurationParts& p) { return ToString(p.H - 24 * p.D); }},
    {U"MM", [](const DurationParts& p) { return Padded(ToString(p.M), 2); }},
    {U"M", [](const DurationParts& p) { return ToString(p.M); }},
    {U"mm", [](const DurationParts& p) { return Padded(ToString(p.M - 60 * p.H), 2); }},
    {U"m", [](const DurationParts& p) { return ToString(p.M - 60 * p.H); }},
    {U"SS", [](const DurationParts& p) { return Padded(ToString(p.S), 2); }},
    {U"S", [](const DurationParts& p) { return ToString(p.S); }},
    {U"ss", [](const DurationParts& p) { return Padded(ToString(p.S - 60 * p.M), 2); }},
    {U"s", [](const DurationParts& p) { return ToString(p.S - 60 * p.M); }},
    {U"X", [](const DurationParts& p) { return ToString(p.us / 1'000); }},
    {U"x", [](const DurationParts& p) { return ToString(p.us / 100'000 - 10 * p.S); }},
    {U"xx", [](const DurationParts& p) { return Padded(ToString(p.us / 10'000 - 100 * p.S), 2); }},
    {U"xxx", [](const DurationParts& p) { return Padded(ToString(p.us / 1'000 - 1'000 * p.S), 3); }},
};

// ---- Dates and times ----

constexpr StringView kMonthNames[12] = {
    U"January", U"February", U"March",     U"April",   U"May",      U"June",
    U"July",    U"August",   U"September", U"October", U"November", U"December",
};

// The table has no entry for other months; they name nothing.
StringView MonthName(int32 month) noexcept {
    return (1 <= month && month <= 12) ? kMonthNames[month - 1] : StringView();
}

struct DateTimePattern {
    StringView pattern;
    String (*value)(const DateTime&);
};

// Date::format uses the first kDatePatternCount entries.
constexpr size_t kDatePatternCount = 12;
// The date entries must stay together at the front: one placed after the first kDatePatternCount
// would be ignored for a Date. Fractions are cut, not rounded: 987 ms gives S 9, SS 98 and SSS
// 987.
constexpr DateTimePattern kDateTimePatterns[] = {
    {U"yyyy", [](const DateTime& t) { return Padded(ToString(t.year), 4); }},
    {U"yy", [](const DateTime& t) { return Padded(ToString(t.year % 100), 2); }},
    {U"y", [](const DateTime& t) { return ToString(t.year); }},
    {U"MMMM", [](const DateTime& t) { return String(MonthName(t.month)); }},
    {U"MMM", [](const DateTime& t) { return String(MonthName(t.month).substr(0, 3)); }},
    {U"MM", [](const DateTime& t) { return Padded(ToString(t.month), 2); }},
    {U"M", [](const DateTime& t) { return ToString(t.month); }},
    {U"dd", [](const DateTime& t) { return Padded(ToString(t.day), 2); }},
    {U"d", [](const DateTime& t) { return ToString(t.day); }},
    {U"EEEE", [](const DateTime& t) { return t.dayOfWeekEnglish(); }},
    {U"EEE", [](const DateTime& t) { return t.dayOfWeekEnglish().substr(0, 3); }},
    {U"E", [](const DateTime& t) { return t.dayOfWeekJapanese(); }},
    {U"a", [](const DateTime& t) { return String(t.hour <= 11 ? U"AM" : U"PM"); }},
    {U"HH", [](const DateTime& t) { return Padded(ToString(t.hour), 2); }},
    {U"H", [](const DateTime& t) { return ToString(t.hour); }},
    {U"hh", [](const DateTime& t) { return Padded(ToString(t.hour % 12), 2); }},
    {U"h", [](const DateTime& t) { return ToString(t.hour % 12); }},
    {U"mm", [](const DateTime& t) { return Padded(ToString(t.minute), 2); }},
    {U"ss", [](const DateTime& t) { return Padded(ToString(t.second), 2); }},
    {U"S", [](const DateTime& t) { return ToString(t.milliseconds / 100); }},
    {U"SS", [](const DateTime& t) { return Padded(ToString(t.milliseconds / 10), 2); }},
    {U"SSS", [](const DateTime& t) { return Padded(ToString(t.milliseconds), 3); }},
};
// Keeps the date-only scan inside the table; it does not check which entries come first.
static_assert(std::size(kDateTimePatterns) > kDatePatternCount);

} // namespace

String FormatDuration(const Duration& duration, StringView format) {
    int64 us = ToMicroseconds(duration);
    String out;
    // The sign goes out before the walk, so it precedes even literal text, and the remainders are
    // then taken from a positive count: -1.5 s with "s.x" gives "-1.5".
    if (us < 0) {
        out.push_back(U'-');
        us = -us;
    }
    const DurationParts parts{us, us / 86'400'000'000, us / 3'600'000'000, us / 60'000'000, us / 1'000'000};
    return WalkPattern(format, std::move(out), [&](String& text, StringView run) {
        AppendFromTable(kDurationPatterns, std::size(kDurationPatterns), text, run, parts);
    });
}

String FormatDateTime(const DateTime& dateTime, StringView format, bool dateOnly) {
    const size_t count = dateOnly ? kDatePatternCount : std::size(kDateTimePatterns);
    return WalkPattern(format, String(), [&](String& text, StringView run) {
        AppendFromTable(kDateTimePatterns, count, text, run, dateTime);
    });
}

} // namespace hvn::detail
