#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "framework/math/hsv.hpp"

namespace hvn {
namespace hsv_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

static_assert(std::is_trivially_copyable_v<HSV> && sizeof(HSV) == sizeof(Vec4));

TEST(HsvToColor, OneHueInEachSector) {
    const struct {
        double h;
        Color expected;
    } cases[] = {
        {0, {255, 0, 0}},     {30, {255, 128, 0}},   // sector 0: (v, u, p)
        {90, {128, 255, 0}},  {120, {0, 255, 0}},    // sector 1: (q, v, p)
        {150, {0, 255, 128}}, {210, {0, 128, 255}},  // sectors 2 and 3
        {270, {128, 0, 255}}, {330, {255, 0, 128}},  // sectors 4 and 5
        {360, {255, 0, 0}},   {-120, {0, 0, 255}},   // whole turns and negative hues wrap by the floor
        {720 + 60, {255, 255, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.h);
        EXPECT_EQ(HSV(c.h, 1, 1).toColor(), c.expected);
        EXPECT_EQ(HueToColor(c.h), c.expected);
        EXPECT_EQ(Color(HueToColorF(c.h)), c.expected);
    }
    EXPECT_EQ(HSV(360, 1, 1).toColor(), HSV(0, 1, 1).toColor());
}

TEST(HsvToColor, SaturationValueAndAlpha) {
    // h 210 (sector 3, f = 0.5), s 0.5, v 0.8: p = 0.4, q = 0.6, then (p, q, v).
    EXPECT_EQ(HSV(210, 0.5, 0.8, 0.5).toColor(), Color(102, 153, 204, 128));
    const ColorF f = HSV(210, 0.5, 0.8, 0.5).toColorF();
    EXPECT_DOUBLE_EQ(f.r, 0.4);
    EXPECT_DOUBLE_EQ(f.g, 0.6);
    EXPECT_DOUBLE_EQ(f.b, 0.8);
    EXPECT_EQ(f.a, 0.5);
    EXPECT_EQ(HSV(0, 0, 1).toColor(300), Color(255, 255, 255, 44)); // alpha is the low byte
    EXPECT_EQ(HSV(0, 0, 1).toColorF(0.25).a, 0.25);
    EXPECT_EQ(HSV(0, 0, 1, 7).toColor().a, 255); // alpha clamps like Color(ColorF)
    const Color implicitly = HSV(120, 1, 1);
    EXPECT_EQ(implicitly, Color(0, 255, 0));
}

TEST(HsvToColor, UnclampedLevelsKeepTheLowByte) {
    EXPECT_EQ(HSV(0, 0, 2).toColor(), Color(254, 254, 254)); // int(510.5) = 510
    EXPECT_EQ(HSV(0, 0, -0.5).toColor(), Color(129, 129, 129)); // int(-127) = -127
    EXPECT_EQ(HSV(0, 0, 1e300).toColor(), Color(255, 255, 255)); // saturates before the low byte
}

TEST(HsvToColor, DegenerateHues) {
    // A tiny negative hue rounds to a whole turn: it is red, not the end of sector 5.
    EXPECT_EQ(HSV(-1e-14, 1, 1).toColor(), Color(255, 0, 0));
    EXPECT_EQ(HSV(-1e-14, 1, 1).toColorF(), ColorF(1, 0, 0, 1));
    // Non-finite hues fall into sector 0 with NaN levels q and u, stored as 0 bytes.
    EXPECT_EQ(HSV(kNaN, 1, 1).toColor(), Color(255, 0, 0));
    EXPECT_EQ(HSV(std::numeric_limits<double>::infinity(), 0, 1).toColor(), Color(255, 0, 255));
}

TEST(HsvFromColor, HueSaturationValue) {
    const struct {
        ColorF in;
        double h, s, v;
    } cases[] = {
        {{1, 0, 0}, 0, 1, 1},      {{0, 1, 0}, 120, 1, 1}, {{0, 0, 1}, 240, 1, 1},
        {{1, 0, 1}, 300, 1, 1},    {{1, 1, 0}, 60, 1, 1},  {{0.5, 0.5, 0.5}, 0, 0, 0.5},
        {{0, 0, 0}, 0, 0, 0},      {{0.4, 0.6, 0.8}, 210, 0.5, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.r << ", " << c.in.g << ", " << c.in.b);
        const HSV hsv(c.in);
        EXPECT_NEAR(hsv.h, c.h, 1e-12);
        EXPECT_NEAR(hsv.s, c.s, 1e-12);
        EXPECT_EQ(hsv.v, c.v);
        EXPECT_EQ(hsv.a, 1.0);
    }
    EXPECT_EQ(HSV(ColorF(0, 0, 1)).h, 240);
    EXPECT_EQ(HSV(ColorF(1, 0, 1)).h, 300);
    EXPECT_EQ(HSV(ColorF(0, 0, 0, 0.25)).a, 0.25);
    const HSV fromBytes(Color(0, 0, 255, 51));
    EXPECT_EQ(fromBytes.h, 240);
    EXPECT_DOUBLE_EQ(fromBytes.a, 0.2);
}

TEST(HsvArithmetic, SumsClampSaturationAndValueButNotHue) {
    const HSV sum = HSV(350, 0.8, 0.8, 0.5) + HSV(20, 0.5, 0.5, 1);
    EXPECT_EQ(sum, HSV(370, 1, 1, 0.5));
    EXPECT_EQ(HSV(10, 0.2, 0.2, 0.5) - HSV(20, 0.5, 0.1, 1), HSV(-10, 0, 0.1, 0.5));
    EXPECT_EQ(HSV(350, 0, 0, 0).lerp(HSV(10, 1, 1, 1), 0.5), HSV(180, 0.5, 0.5, 0.5)); // not the short arc
    EXPECT_EQ(HSV(120), HSV(120, 1, 1, 1));
    EXPECT_EQ(HSV(1, 2, 3, 4).hsva(), Vec4(1, 2, 3, 4));
    EXPECT_EQ(HSV(1, 2, 3, 4).hsv(), Vec3(1, 2, 3));
    EXPECT_EQ(HSV(1, 0.5, 0.25, 1).hash(), ColorF(1, 0.5, 0.25, 1).hash());
}

} // namespace hsv_test
} // namespace hvn
