/*
 * Checks the integer helpers on inputs for which plain C++ has no defined result, next to ordinary
 * ones. Conversion cuts towards zero and answers INT_MIN for NaN and whatever does not fit.
 * Division and remainder also cut towards zero, and a zero divisor yields 0 unless the caller
 * passes another result.
 */
#include "QD/qd_game_arith.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

TEST(QdGameArith, FloatToIntTruncatesInRangeAndGivesIntMinOutside) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    // The range applies to the value after its fraction is cut: -2147483648.9 becomes -2147483648
    // and fits.
    const Case cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {1.9, 1},
        {-1.9, -1},
        {2147483647.0, kMax},
        {2147483647.9, kMax},
        {-2147483648.0, kMin},
        {-2147483648.9, kMin},
        {2147483648.0, kMin},           // 2^31
        {-2147483649.0, kMin},          // -2^31 - 1
        {1.0e30, kMin},
        {-1.0e30, kMin},
        {std::numeric_limits<double>::infinity(), kMin},
        {-std::numeric_limits<double>::infinity(), kMin},
        {std::nan(""), kMin},
        {static_cast<double>(2147483647.0f), kMin}, // INT_MAX as a float is 2^31
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QD_FloatToInt(c.value), c.expected) << c.value;
    }
}

TEST(QdGameArith, DivisionAndRemainderAreDefinedForEveryPair) {
    struct Case {
        std::int32_t a;
        std::int32_t b;
        std::int32_t quotient;
        std::int32_t remainder;
    };
    // Where b is not zero, quotient * b + remainder gives a back, so the remainder takes the sign
    // of a: -7 is -3 * 2 - 1. For kMin / -1 the true quotient 2^31 does not fit, and the result
    // wraps to kMin.
    const Case cases[] = {
        {7, 2, 3, 1},
        {-7, 2, -3, -1},
        {7, -2, -3, 1},
        {5, 0, 0, 0},
        {kMin, 0, 0, 0},
        {kMin, -1, kMin, 0},
        {kMax, -1, -kMax, 0},
        {kMin, 1, kMin, 0},
        {kMin, kMin, 1, 0},
        {kMax, kMin, 0, kMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QD_Div(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(QD_Mod(c.a, c.b), c.remainder) << c.a << " % " << c.b;
    }
    // A caller may keep its own result for a zero divisor.
    EXPECT_EQ(QD_Div(9, 0, 9), 9);
    EXPECT_EQ(QD_Mod(9, 0, 4), 4);
}

} // namespace
