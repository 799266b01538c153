/*
 * Checks the script versions of Duration, Date, DateTime and Time against their C++ counterparts.
 * An expression is wrapped in a small script and built by the fixture's runner, then either run as
 * a function that returns a double or stored in a global that is read back as the C++ type. Some
 * expected values are literals, which pin the behaviour itself; others are computed in C++, which
 * shows only that both sides agree. One runner serves all expressions of a test, so a result is
 * taken before the next build.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "framework/core/time/date.hpp"
#include "framework/core/time/date_time.hpp"
#include "framework/core/time/duration.hpp"
#include "framework/core/time/time.hpp"
#include "tests/framework/core/time/date_time_validity.hpp"
#include "tests/framework/script/script_value_eval.hpp"

namespace hvn {
namespace script_time_test {

// Each test gets a fixture and runner of its own. A failed assertion in SetUp keeps the test's
// body from running.
class ScriptTime : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runner.ready()); }
    // The script function returns a double, so a boolean expression has to be passed with "? 1 :
    // 0" at its end.
    double value(const std::string& expression) {
        const std::string code = "double f() { return " + expression + "; }";
        EXPECT_TRUE(m_runner.build(String(Unicode::FromUTF8(code)))) << expression;
        return m_runner.value("double f()");
    }
    // The string is held in a script global and copied out before the runner builds anything else.
    // A global that is not found gives an empty string, which then fails the caller's comparison
    // with the expected text.
    String text(const std::string& expression) {
        const std::string code = "String g = " + expression + "; void f() {}";
        EXPECT_TRUE(m_runner.build(String(Unicode::FromUTF8(code)))) << expression;
        const void* global = m_runner.global("g");
        return global ? *static_cast<const String*>(global) : String();
    }
    test::ScriptRunner m_runner;
};

// The numbers have exact binary forms, so they can be compared without a tolerance. The last check
// reads the script's object itself as a C++ Duration, which also needs the two layouts to match.
TEST_F(ScriptTime, DurationCountsSeconds) {
    EXPECT_EQ(value("Duration().count()"), 0.0);
    EXPECT_EQ(value("Duration(1.5).count()"), 1.5);
    EXPECT_EQ(value("Duration(Duration(-2.25)).count()"), -2.25);
    EXPECT_EQ(test::Evaluate<Duration>(m_runner, "Duration", "Duration(4.5)").count(), 4.5);
}

TEST_F(ScriptTime, DateFieldsValidityAndOrder) {
    // A missing month or day becomes 1, but Date() is all zeros. 30 February is kept as given and
    // not moved into March.
    const std::pair<const char*, Date> dates[] = {
        {"Date()", Date(0, 0, 0)},
        {"Date(2024)", Date(2024, 1, 1)},
        {"Date(2024, 2, 30)", Date(2024, 2, 30)},
        {"Date(Date(2024, 5, 6))", Date(2024, 5, 6)},
    };
    for (const auto& [expression, expected] : dates) EXPECT_EQ(test::Evaluate<Date>(m_runner, "Date", expression), expected) << expression;

    // Century years are leap only when divisible by 400, so 1900 has 365 days and 2000 has 366;
    // the rule also holds for year 0 and for negative years. A month of 0 or 13 has 0 days. The
    // three fields are checked as one number: 2024 * 10000 + 5 * 100 + 6 is 20240506.
    const std::pair<const char*, double> cases[] = {
        {"Date().isValid() ? 1 : 0", 0},
        {"Date().daysInMonth()", 0},
        {"Date(2024, 2, 30).isValid() ? 1 : 0", 0},
        {"Date(2024, 2, 29).isValid() ? 1 : 0", 1},
        {"Date(2023, 2, 29).isValid() ? 1 : 0", 0},
        {"Date(2000).isLeapYear() ? 1 : 0", 1},
        {"Date(1900).isLeapYear() ? 1 : 0", 0},
        {"Date(0).isLeapYear() ? 1 : 0", 1},
        {"Date(-4).isLeapYear() ? 1 : 0", 1},
        {"Date(1900).daysInYear()", 365},
        {"Date(2000).daysInYear()", 366},
        {"Date(2024, 2).daysInMonth()", 29},
        {"Date(2024, 13).daysInMonth()", 0},
        {"Date(2024, 5, 6).year * 10000 + Date(2024, 5, 6).month * 100 + Date(2024, 5, 6).day", 20240506},
        {"(" "Date(2047, 12, 31) < Date(2048, 1, 1)" ") ? 1 : 0", 1},
        {"(" "Date(2000, 1, 1) < Date(2050, 1, 1)" ") ? 1 : 0", 1},
        {"(" "Date(2000, 2, 1) > Date(2000, 1, 31)" ") ? 1 : 0", 1},
        {"(" "Date(2000, 1, 2) <= Date(2000, 1, 1)" ") ? 1 : 0", 0},
        {"(" "Date(2000, 1, 1) == Date(2000, 1, 1)" ") ? 1 : 0", 1},
        {"(" "Date(2000, 1, 1) != Date(2000, 1, 2)" ") ? 1 : 0", 1},
        {"(" "Date::Today() == Date::Today() && Date::Today().isToday()" ") ? 1 : 0", 1},
        {"(" "Date::Yesterday() < Date::Today() && Date::Today() < Date::Tomorrow()" ") ? 1 : 0", 1},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(value(expression), expected) << expression;
    // The default format does not pad, so March is "3" and not "03". The escaped quotes put a
    // string literal inside the script expression.
    EXPECT_EQ(text("Date(2024, 3, 7).format()"), U"2024/3/7");
    EXPECT_EQ(text("Date(2024, 3, 7).format(\"yyyy-MM-dd\")"), Date(2024, 3, 7).format(U"yyyy-MM-dd"));
}

TEST_F(ScriptTime, DateTimeFieldsValidityAndOrder) {
    const std::pair<const char*, DateTime> values[] = {
        {"DateTime()", DateTime(0, 0, 0)},
        {"DateTime(2024, 1, 2, 3, 4, 5, 6)", DateTime(2024, 1, 2, 3, 4, 5, 6)},
        {"DateTime(2024, 1, 2)", DateTime(2024, 1, 2)},
        {"DateTime(Date(2024, 5, 6), 7)", DateTime(2024, 5, 6, 7)},
        {"DateTime(DateTime(2024, 1, 2, 3, 4, 5, 6))", DateTime(2024, 1, 2, 3, 4, 5, 6)},
    };
    for (const auto& [expression, expected] : values) EXPECT_EQ(test::Evaluate<DateTime>(m_runner, "DateTime", expression), expected) << expression;
    // These pin the order of the fields: 5:00 is not before 4:59 although its minute is smaller,
    // and one millisecond is enough to make two times differ.
    const std::pair<const char*, bool> cases[] = {
        {"DateTime().isValid()", false},
        {"DateTime(2024, 1, 1, 0, 0, 0, 1) > DateTime(2024, 1, 1)", true},
        {"DateTime(2023, 12, 31, 23, 59, 59, 999) < DateTime(2024, 1, 1)", true},
        {"DateTime(2024, 1, 1, 5) < DateTime(2024, 1, 1, 4, 59)", false},
        {"DateTime(2024, 1, 1, 5) == DateTime(2024, 1, 1, 5, 0, 0, 0)", true},
        {"DateTime(2024, 1, 1, 5) != DateTime(2024, 1, 1, 5, 0, 0, 1)", true},
        {"DateTime(2024, 1, 2, 3, 4, 5, 6).milliseconds == 6 && DateTime(2024, 1, 2, 3, 4, 5, 6).hour == 3", true},
        {"DateTime::Now().isValid() && DateTime::NowUTC().isValid()", true},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(value(std::string("(") + expression + ") ? 1 : 0"), expected ? 1 : 0) << expression;
    // Runs a table of C++ times through the script by writing all seven fields into a constructor
    // call, for example "DateTime(2024, 1, 2, 3, 4, 5, 6)". That text is also the failure message.
    for (const auto& c : test::DateTimeValidityCases) {
        const DateTime& t = c.time;
        const std::string made = "DateTime(" + std::to_string(t.year) + ", " + std::to_string(t.month) + ", " +
                                 std::to_string(t.day) + ", " + std::to_string(t.hour) + ", " + std::to_string(t.minute) +
                                 ", " + std::to_string(t.second) + ", " + std::to_string(t.milliseconds) + ")";
        EXPECT_EQ(value("(" + made + ".isValid()) ? 1 : 0"), c.valid ? 1 : 0) << made;
    }
    // The date part is unpadded and the time part has two digits: 9, 5, 3 becomes "09:05:03".
    EXPECT_EQ(text("DateTime(2024, 3, 7, 9, 5, 3).format()"), U"2024/3/7 09:05:03");
    EXPECT_EQ(text("DateTime(2024, 3, 7, 9, 5, 3).format(\"HH:mm\")"), U"09:05");
}

TEST_F(ScriptTime, CountersAndOffset) {
    // Clock values cannot be predicted, so the script reads them first and the checks ask that
    // they do not exceed a reading taken later.
    ASSERT_TRUE(m_runner.build(U"uint64 a = Time::GetSec(); uint64 b = Time::GetMillisec(); uint64 c = Time::GetMicrosec();\n"
                               U"uint64 d = Time::GetNanosec(); uint64 e = Time::GetSecSinceEpoch();\n"
                               U"uint64 f2 = Time::GetMillisecSinceEpoch(); uint64 g = Time::GetMicrosecSinceEpoch();\n"
                               U"int64 offset = int64(Time::UTCOffsetMinutes()); void f() {}"));
    const auto global = [&](const char* name) { return *static_cast<uint64*>(m_runner.global(name)); };
    EXPECT_LE(global("a"), Time::GetSec());
    EXPECT_LE(global("d"), Time::GetNanosec());
    // Both sides are in seconds, and the 1 allows for a second of difference: 5999 ms against
    // 5999800 us gives 5 <= 6.
    EXPECT_LE(global("b") / 1000, global("c") / 1000000 + 1);
    EXPECT_LE(global("e"), Time::GetSecSinceEpoch());
    EXPECT_LE(global("e"), global("f2") / 1000);
    EXPECT_LE(global("f2"), global("g") / 1000);
    // Read as a signed number, unlike the counters, because the offset is negative west of
    // Greenwich.
    EXPECT_EQ(*static_cast<int64*>(m_runner.global("offset")), Time::UTCOffsetMinutes());
}

} // namespace script_time_test
} // namespace hvn
