// The easing curves and periodic waves against tables computed from their defining formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "framework/math/easing.hpp"
#include "framework/math/periodic.hpp"

namespace hvn {
namespace easing_test {

struct CurveRow {
    const char* name;
    // The noexcept is part of the pointer type since C++17, so a curve declared without it will
    // not compile into this table.
    double (*curve)(double) noexcept;
    // Each value belongs to the entry of Points with the same index, so the two arrays must change
    // together. A row with fewer than four values would still compile, with zeros filling the
    // rest.
    double at[4];  // t = 0, 0.25, 0.5, 1
};

// All four times are exact in binary, so any rounding in a result comes from the curve and not
// from its argument.
constexpr double Points[4] = {0.0, 0.25, 0.5, 1.0};

// Computed in another language from the formulas, in the same order of operations.
constexpr CurveRow Curves[] = {
    {"EaseInLinear", EaseInLinear, {0.0, 0.25, 0.5, 1.0}},
    {"EaseInSine", EaseInSine, {0.0, 0.07612046748871326, 0.2928932188134524, 0.9999999999999999}},
    {"EaseInQuad", EaseInQuad, {0.0, 0.0625, 0.25, 1.0}},
    {"EaseInCubic", EaseInCubic, {0.0, 0.015625, 0.125, 1.0}},
    {"EaseInQuart", EaseInQuart, {0.0, 0.00390625, 0.0625, 1.0}},
    {"EaseInQuint", EaseInQuint, {0.0, 0.0009765625, 0.03125, 1.0}},
    {"EaseInExpo", EaseInExpo, {0.0, 0.005524271728019903, 0.03125, 1.0}},
    {"EaseInCirc", EaseInCirc, {0.0, 0.031754163448145745, 0.1339745962155614, 1.0}},
    {"EaseInBack", EaseInBack, {-0.0, -0.06413656250000001, -0.08769750000000004, 0.9999999999999998}},
    {"EaseInElastic", EaseInElastic, {0.0, -0.005524271728019903, -0.015625000000000045, 1.0}},
    {"EaseInBounce", EaseInBounce, {0.0, 0.02734375, 0.234375, 1.0}},
    {"EaseOutLinear", EaseOutLinear, {0.0, 0.25, 0.5, 1.0}},
    {"EaseOutSine", EaseOutSine, {1.1102230246251565e-16, 0.38268343236508984, 0.7071067811865476, 1.0}},
    {"EaseOutQuad", EaseOutQuad, {0.0, 0.4375, 0.75, 1.0}},
    {"EaseOutCubic", EaseOutCubic, {0.0, 0.578125, 0.875, 1.0}},
    {"EaseOutQuart", EaseOutQuart, {0.0, 0.68359375, 0.9375, 1.0}},
    {"EaseOutQuint", EaseOutQuint, {0.0, 0.7626953125, 0.96875, 1.0}},
    {"EaseOutExpo", EaseOutExpo, {0.0, 0.8232233047033631, 0.96875, 1.0}},
    {"EaseOutCirc", EaseOutCirc, {0.0, 0.6614378277661477, 0.8660254037844386, 1.0}},
    {"EaseOutBack", EaseOutBack, {2.220446049250313e-16, 0.8174096875000001, 1.0876975, 1.0}},
    {"EaseOutElastic", EaseOutElastic, {0.0, 0.9116116523516815, 1.015625, 1.0}},
    {"EaseOutBounce", EaseOutBounce, {0.0, 0.47265625, 0.765625, 1.0}},
    {"EaseInOutLinear", EaseInOutLinear, {0.0, 0.25, 0.5, 1.0}},
    {"EaseInOutSine", EaseInOutSine, {0.0, 0.1464466094067262, 0.5, 1.0}},
    {"EaseInOutQuad", EaseInOutQuad, {0.0, 0.125, 0.5, 1.0}},
    {"EaseInOutCubic", EaseInOutCubic, {0.0, 0.0625, 0.5, 1.0}},
    {"EaseInOutQuart", EaseInOutQuart, {0.0, 0.03125, 0.5, 1.0}},
    {"EaseInOutQuint", EaseInOutQuint, {0.0, 0.015625, 0.5, 1.0}},
    {"EaseInOutExpo", EaseInOutExpo, {0.0, 0.015625, 0.5, 1.0}},
    {"EaseInOutCirc", EaseInOutCirc, {0.0, 0.0669872981077807, 0.5, 1.0}},
    {"EaseInOutBack", EaseInOutBack, {-0.0, -0.04384875000000002, 0.5000000000000001, 1.0}},
    {"EaseInOutElastic", EaseInOutElastic, {0.0, -0.007812500000000023, 0.5, 1.0}},
    {"EaseInOutBounce", EaseInOutBounce, {0.0, 0.1171875, 0.5, 1.0}},
};

// EXPECT_DOUBLE_EQ allows four units in the last place, which is tiny near zero. That is why the
// table keeps residues such as 1.1102230246251565e-16 for EaseOutSine at 0: a plain 0.0 there
// would fail. The sign of -0.0 does not matter to the comparison.
TEST(Easing, CurvesMatchTheirTablesAtZeroQuarterHalfAndOne) {
    for (const CurveRow& row : Curves) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(row.curve(Points[i]), row.at[i]) << row.name << " at " << Points[i];
        }
    }
}

TEST(Easing, EndsAreExactExceptForTheSineAndBackOutliers) {
    // With std::string elements, std::find compares the text of the names. An array of const char*
    // would compare addresses, which need not match for equal literals.
    const std::string inexact[] = {"EaseInSine", "EaseOutSine", "EaseInBack", "EaseOutBack"};
    for (const CurveRow& row : Curves) {
        if (std::find(std::begin(inexact), std::end(inexact), row.name) != std::end(inexact)) continue;
        EXPECT_EQ(row.curve(0.0), 0.0) << row.name;
        EXPECT_EQ(row.curve(1.0), 1.0) << row.name;
    }
    // The last expectation pins the rounding of a skipped curve bit for bit, two representable
    // steps below 1.
    EXPECT_EQ(EaseInBack(1.0), 0.9999999999999998);
}

TEST(Easing, CurvesExtrapolateOutsideTheUnitRange) {
    // The root is taken of 1 - t * t, here 1 - 2.25 = -1.25, hence NaN instead of a clamped value.
    EXPECT_TRUE(std::isnan(EaseInCirc(1.5)));
    EXPECT_EQ(EaseInQuad(2.0), 4.0);
    // The curve is 2 to the power 10 * (t - 1), so t = 2 gives 2^10 = 1024, and nothing caps it at
    // 1.
    EXPECT_EQ(EaseInExpo(2.0), 1024.0);
    // The back curve dips below zero before it rises: 0.25 * (2.70158 * 0.5 - 1.70158) =
    // -0.0876975.
    EXPECT_NEAR(EaseInBack(0.5), -0.0876975, 1e-12);
    EXPECT_EQ(EaseOutBounce(0.5), 0.765625);
    EXPECT_NEAR(EaseInElastic(0.5), -0.015625, 1e-15);
    // An amplitude below 1 counts as 1; above 1 it changes the phase.
    EXPECT_EQ(detail::EaseInElasticCurve(0.5, 0.5, 0.3), detail::EaseInElasticCurve(0.5, 1.0, 0.3));
    EXPECT_NE(detail::EaseInElasticCurve(0.5, 2.0, 0.3), detail::EaseInElasticCurve(0.5, 1.0, 0.3));
}

// The waves take the period first and the time second. Swapping the two still compiles, since both
// are double.
struct WaveRow {
    const char* name;
    double (*wave)(double, double) noexcept;
    double at[4];  // period 1, t = 0, 0.25, 0.5, 1
};

// The last column repeats the first because t = 1 wraps to the start of the next period.
constexpr WaveRow Waves[] = {
    {"Sine0_1", Periodic::Sine0_1, {0.5, 1.0, 0.5, 0.5}},
    {"Square0_1", Periodic::Square0_1, {1.0, 1.0, 0.0, 1.0}},
    {"Triangle0_1", Periodic::Triangle0_1, {0.0, 0.5, 1.0, 0.0}},
    {"Sawtooth0_1", Periodic::Sawtooth0_1, {0.0, 0.25, 0.5, 0.0}},
    {"Jump0_1", Periodic::Jump0_1, {0.0, 0.75, 1.0, 0.0}},
};

TEST(Periodic, WavesMatchTheirTablesOverOnePeriod) {
    for (const WaveRow& row : Waves) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(row.wave(1.0, Points[i]), row.at[i], 1e-15) << row.name << " at " << Points[i];
        }
    }
}

// Phase is time over period: 1.5 in a period of 2 is 0.75, where the triangle is halfway down at
// 0.5 and the sawtooth reads 0.75. The square wave is already low at exactly half a period.
TEST(Periodic, NegativeTimesAndZeroPeriods) {
    EXPECT_NEAR(Periodic::Sine0_1(4, 1), 1.0, 1e-15);
    EXPECT_NEAR(Periodic::Sine0_1(4, 3), 0.0, 1e-15);
    EXPECT_EQ(Periodic::Square0_1(2, 0.999), 1.0);
    EXPECT_EQ(Periodic::Square0_1(2, 1.0), 0.0);
    EXPECT_EQ(Periodic::Triangle0_1(2, 1.5), 0.5);
    EXPECT_EQ(Periodic::Sawtooth0_1(2, 1.5), 0.75);
    EXPECT_EQ(Periodic::Jump0_1(2, 0.5), 0.75);
    // A negative time keeps its sign, so the result is -0.5 / 2 = -0.25 and leaves the 0 to 1
    // range; it does not wrap to 0.75.
    EXPECT_EQ(Periodic::Sawtooth0_1(2, -0.5), -0.25);
    for (const WaveRow& row : Waves) {
        // A zero period makes the other waves NaN, while the square wave still returns one of its
        // two levels, the low one.
        if (row.wave == Periodic::Square0_1) {
            EXPECT_EQ(row.wave(0, 1), 0.0);
        } else {
            EXPECT_TRUE(std::isnan(row.wave(0, 1))) << row.name;
        }
    }
}

} // namespace easing_test
} // namespace hvn
