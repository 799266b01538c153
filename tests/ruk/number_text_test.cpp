/*
 * Checks the conversions between numbers and text, mostly by tables of input and expected result,
 * with the weight on malformed, overflowing and negative input.
 */
#include "ruk/number_text.hpp"

#include <gtest/gtest.h>

TEST(NumberText, ParseInt) {
    struct Case {
        const char32_t* text;
        hvn::int32 expected;
    };
    // A number that fits 64 bits is cut to its low 32, so 3000000000 becomes 3000000000 -
    // 4294967296 = -1294967296, while one beyond 64 bits gives 0. Parsing stops at the first
    // character that is no digit of the base.
    const Case cases[] = {
        {U"0x1F", 31},
        {U"0X1F", 0}, // only the lower-case pair selects base 16; base 10 stops at X
        {U"1F", 1},
        {U"10x", 16}, // holds "0x" so base 16
        {U"abc", 0},
        {U"", 0},
        {U"3000000000", static_cast<hvn::int32>(3000000000u)},
        {U"99999999999999999999", 0}, // beyond 64 bits
        {U"  -42", -42},
        {U"+7", 7},
        {U"-0x10", -16},
        {U"12abc", 12},
        {U"０", 0}, // full-width digit is not a digit
    };
    for (const Case& c : cases) EXPECT_EQ(ruk::ParseInt(c.text), c.expected) << hvn::String(c.text).size();
}

TEST(NumberText, ParseFloat) {
    EXPECT_FLOAT_EQ(ruk::ParseFloat(U"1.5e3"), 1500.0f);
    EXPECT_FLOAT_EQ(ruk::ParseFloat(U" -0.25px"), -0.25f);
    // Text without a number, a value too large for a float, and the words for not-a-number and
    // infinity all give 0.
    for (const char32_t* text : {U"x", U"", U"1e99", U"nan", U"inf", U"-infinity"})
        EXPECT_EQ(ruk::ParseFloat(text), 0.0f);
}

TEST(NumberText, IntAndHexToString) {
    struct Case {
        hvn::String actual;
        const char32_t* expected;
    };
    // The second argument is a minimum digit count: it pads with zeros and never shortens. Above 0
    // it also makes a negative number print as unsigned, so -5 becomes 4294967296 - 5 =
    // 4294967291; with 0 the sign is kept.
    const Case cases[] = {
        {ruk::IntToString(-12, 0), U"-12"},
        {ruk::IntToString(-5, 0), U"-5"},
        {ruk::IntToString(7, 3), U"007"},
        {ruk::IntToString(-5, 4), U"4294967291"},
        {ruk::IntToString(-1, 3), U"4294967295"},
        {ruk::IntToString(123, 2), U"123"},
        {ruk::IntToString(0, 0), U"0"},
        {ruk::IntToString(INT32_MIN, 0), U"-2147483648"},
        {ruk::HexToString(255, 4), U"00FF"},
        {ruk::HexToString(255, 0), U"FF"},
        {ruk::HexToString(-1, 0), U"FFFFFFFF"},
        {ruk::HexToString(0xABC, 2), U"ABC"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(NumberText, FloatToString) {
    EXPECT_EQ(ruk::FloatToString(100.0f), U"100.00");
    EXPECT_EQ(ruk::FloatToString(-0.5f), U"-0.50");
    EXPECT_EQ(ruk::FloatToString(2.675f), U"2.67"); // held as 2.6749999...
    EXPECT_EQ(ruk::FloatToString(0.0f), U"0.00");
    // The largest float has 39 digits before the point; the point and two decimals add 3.
    EXPECT_EQ(ruk::FloatToString(3.4028235e38f).size(), 39u + 3u);
}
