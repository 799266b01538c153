/*
 * Pins down the number sequence of QD_RANDOM and the way QD_RANGE turns a mode, two bounds and a
 * time into a float. The exact outputs matter because RANDOM mode takes its values from the
 * generator passed to Get, so a changed sequence or an extra draw shifts later results. The last
 * test sends a range through a QD_NODE and back.
 */
#include "QD/qd_range.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "QD/qd_hash.hpp"
#include "QD/qd_node.hpp"
#include "QD/qd_random.hpp"

TEST(QD_RANDOM, StandardSequence) {
    QD_RANDOM generator;
    EXPECT_EQ(generator.Next(), 3499211612u);
    EXPECT_EQ(generator.Next(), 581869302u);
    EXPECT_EQ(generator.Next(), 3890346734u);

    generator.Seed(5489);
    EXPECT_EQ(generator.Next(), 3499211612u) << "reseeding restarts the sequence";
    // Seeds again because the check above has already taken one output; without this the loop
    // would end on output 10001.
    generator.Seed(5489);
    std::uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) {
        last = generator.Next();
    }
    EXPECT_EQ(last, 4123659995u) << "the 10000th output of the published generator";

    generator.Seed(1);
    EXPECT_EQ(generator.Next(), 1791095845u);
}

TEST(QD_RANGE, Get) {
    struct Case {
        QD_RANGE range;
        float t;
        float expected;
    };
    const Case cases[] = {
        {{QD_RANGE::RANDOM, 5, 5}, 0.0f, 5.0f},
        {{QD_RANGE::LINEAR, 5, 5}, 0.9f, 5.0f},
        {{QD_RANGE::RANDOM, 1, 10}, 0.0f, 3.0f}, // 3499211612 mod 10 = 2
        {{QD_RANGE::LINEAR, 0, 100}, 0.25f, 25.0f},
        {{QD_RANGE::LINEAR, 100, 0}, 0.25f, 75.0f},
        {{QD_RANGE::SINUSOIDAL, 0, 100}, 0.25f, 0.0f},
        {{QD_RANGE::SINUSOIDAL, 0, 100}, 0.5f, 50.0f},
        {{QD_RANGE::SINUSOIDAL, 0, 100}, 0.75f, 100.0f},
        {{3, 0, 100}, 0.5f, 0.0f},
        {{-1, 0, 100}, 0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        // A fresh generator for each case makes the RANDOM rows independent of table order: {1,
        // 10} sees the first output, and 1 + 2 gives 3.
        QD_RANDOM generator;
        EXPECT_NEAR(c.range.Get(generator, c.t), c.expected, 1e-4f)
            << "mode " << c.range.mode << " {" << c.range.min << ", " << c.range.max << "} at " << c.t;
    }
}

TEST(QD_RANGE, SinusoidalDifferenceWrapsAt32Bits) {
    // At t = 0.75 the value is (max - min) + min, the difference an int32 that wraps past INT_MAX.
    struct Case {
        std::int32_t min, max;
        float expected;
    };
    const Case cases[] = {
        {0, INT_MAX, 2147483648.0f},         // the widest difference that fits
        {INT_MIN + 1, 0, 0.0f},              // likewise, negative bound
        {-1, INT_MAX, -2147483648.0f},       // INT_MAX + 1 wraps to INT_MIN
        {-2, INT_MAX, -2147483648.0f},       // INT_MIN + 1 - 2
        {INT_MIN, 0, -4294967296.0f},        // -INT_MIN is INT_MIN
        {INT_MIN, INT_MAX, -2147483648.0f},  // -1 + INT_MIN
        {INT_MAX, INT_MIN, 2147483648.0f},   // 1 + INT_MAX
    };
    for (const Case& c : cases) {
        QD_RANDOM generator;
        const QD_RANGE range{QD_RANGE::SINUSOIDAL, c.min, c.max};
        // The tolerance absorbs float rounding: near 2^31 neighbouring floats are 128 or more
        // apart, so a bound such as -1 vanishes in the sum.
        EXPECT_NEAR(range.Get(generator, 0.75f), c.expected, 1024.0f) << "{" << c.min << ", " << c.max << "}";
    }
}

TEST(QD_RANGE, RandomModeDrawsOnlyWhenBoundsDiffer) {
    QD_RANDOM generator;
    const QD_RANGE fixed{QD_RANGE::RANDOM, 5, 5};
    fixed.Get(generator, 0.0f);
    EXPECT_EQ(generator.Next(), 3499211612u) << "equal bounds leave the generator untouched";

    // With the bounds reversed, results must still lie within 1 to 10.
    const QD_RANGE reversed{QD_RANGE::RANDOM, 10, 1};
    const QD_RANGE full{QD_RANGE::RANDOM, INT_MIN, INT_MAX};
    for (int i = 0; i < 200; ++i) {
        const float v = reversed.Get(generator, 0.0f);
        EXPECT_GE(v, 1.0f);
        EXPECT_LE(v, 10.0f);
        full.Get(generator, 0.0f); // a span of all 32-bit integers must not divide by zero
    }
}

TEST(QD_RANGE, SaveAndLoad) {
    QD_NODE node;
    const QD_RANGE saved{QD_RANGE::SINUSOIDAL, -3, 40};
    saved.Save(node);
    // Three integer records in the order MODE, MIN, MAX.
    ASSERT_EQ(node.Used(), 24);
    const char* keys[] = {"MODE", "MIN", "MAX"};
    for (int i = 0; i < 3; ++i) {
        // Each integer record takes 8 bytes, and its tag is the name hash shifted left by one, so
        // a bare hash would not match.
        EXPECT_EQ(reinterpret_cast<const QD_NODE_RECORD*>(node.Data() + 8 * i)->tag, QD_NameHash(keys[i]) << 1);
    }
    QD_RANGE loaded{9, 9, 9};
    loaded.Load(node);
    EXPECT_EQ(loaded.mode, saved.mode);
    EXPECT_EQ(loaded.min, saved.min);
    EXPECT_EQ(loaded.max, saved.max);

    // Loading from an empty node must overwrite the -3 and 40 loaded above with zeros, not leave
    // them standing.
    loaded.Load(QD_NODE::Empty());
    EXPECT_EQ(loaded.mode, 0);
    EXPECT_EQ(loaded.min, 0);
    EXPECT_EQ(loaded.max, 0);
}
