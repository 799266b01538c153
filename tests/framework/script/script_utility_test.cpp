/*
 * Checks the script's Max, Min, Clamp, InRange and std::swap, and the named sampling rate
 * argument. Each expression is compiled into a script and its result compared with a literal, so
 * the table of cases also documents how the functions treat reversed limits and NaN.
 */
#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

#include "framework/script/script_tags.hpp"
#include "tests/framework/script/script_runner.hpp"

namespace hvn {
namespace script_utility_test {

TEST(ScriptUtility, MaxMinClampInRange) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    // The integer cases show that the declared type is respected: the bits of int8(-56) are 200
    // when unsigned and would beat 100. Every ordered comparison with NaN is false, so Max and Min
    // keep their first argument when either is NaN. A value that differs from itself can only be
    // NaN, hence the "!=" cases.
    const std::pair<const char*, double> cases[] = {
        {"Max(uint8(200), uint8(100))", 200},
        {"Max(int8(-56), int8(100))", 100},
        {"Min(uint16(3), uint16(60000))", 3},
        {"Max(int64(-5), int64(-7))", -5},
        {"Min(-2.5, 1.0)", -2.5},
        {"Max(float(1.5), float(-1))", 1.5},
        {"Clamp(5, 0, 3)", 3},
        {"Clamp(-1, 0, 3)", 0},
        {"Clamp(uint32(7), uint32(2), uint32(9))", 7},
        {"Clamp(1, 5, 2)", 5},  // lo above hi: lo below lo
        {"Clamp(9, 5, 2)", 2},  // ... and hi for all others
        {"Clamp(2.5, 0.0, 1.0)", 1},
        {"InRange(3, 3, 4) ? 1 : 0", 1},
        {"InRange(uint8(250), uint8(0), uint8(200)) ? 1 : 0", 0},
        {"InRange(0.5, 0.0, 1.0) ? 1 : 0", 1},
        {"InRange(nan, 0.0, 1.0) ? 1 : 0", 0},
        {"InRange(0.5, nan, 1.0) ? 1 : 0", 0},
        {"Max(nan, 1.0) != Max(nan, 1.0) ? 1 : 0", 1}, // NaN first: NaN back
        {"Max(1.0, nan)", 1},
        {"Min(1.0, nan)", 1},
        {"Min(nan, 1.0) != Min(nan, 1.0) ? 1 : 0", 1},
    };
    for (const auto& [expression, expected] : cases) {
        // 1e308 * 10 overflows to infinity, and infinity minus infinity is NaN.
        const std::string code = std::string("double nan = 1e308 * 10 - 1e308 * 10;\ndouble f() { return ") + expression + "; }";
        ASSERT_TRUE(runner.build(String(Unicode::FromUTF8(code)))) << expression;
        EXPECT_EQ(runner.value("double f()"), expected) << expression;
    }
    // After both swaps a, b, x, y are 2, 1, 2, 1, which gives 2000 + 100 + 20 + 1.
    ASSERT_TRUE(runner.build(U"int f() { int a = 1; int b = 2; std::swap(a, b); double x = 1, y = 2; std::swap(x, y);\n"
                             U"  return a * 1000 + b * 100 + int(x) * 10 + int(y); }"));
    EXPECT_EQ(runner.value("int f()"), 2121);
}

TEST(ScriptUtility, NamedSamplingRate) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    // Covers the four ways to get a value: the named form, the default of 0, a copy and a plain
    // number.
    ASSERT_TRUE(runner.build(U"Arg::samplingRate_v a = (Arg::samplingRate = 48000);\n"
                             U"Arg::samplingRate_v b;\n"
                             U"Arg::samplingRate_v c(a);\n"
                             U"Arg::samplingRate_v d(22050);\n"
                             U"void f() {}\n"));
    const auto rate = [&](const char* name) { return static_cast<detail::SamplingRateValue*>(runner.global(name))->value; };
    EXPECT_EQ(rate("a"), 48000u);
    EXPECT_EQ(rate("b"), 0u);
    EXPECT_EQ(rate("c"), 48000u);
    EXPECT_EQ(rate("d"), 22050u);
}

} // namespace script_utility_test
} // namespace hvn
