/*
 * Checks the 8-bit colour, the double-based colour and the conversions between them. The rounding
 * rule differs by route: converting from ColorF clamps and rounds to nearest, while lerp, gamma
 * and the integer greyscale of Color cut off the fraction. Alpha also has its own rules, since
 * some operations change it and others carry it through. Many expected values sit on these
 * boundaries, so a changed rule shows up as a difference of one or a changed alpha.
 */
#include <gtest/gtest.h>

#include <limits>
#include <type_traits>

#include "framework/core/values/color.hpp"
#include "framework/core/values/palette.hpp"

namespace hvn {
namespace color_test {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

static_assert(std::is_trivially_copyable_v<Color> && sizeof(Color) == 4);
static_assert(std::is_trivially_copyable_v<ColorF> && sizeof(ColorF) == 32);
// Being a static_assert, this also requires the code parser to work in a constant expression.
static_assert(Color(U"#ff8000") == Color(255, 128, 0));

TEST(ColorFromColorF, RoundsClampsAndMapsNaNToZero) {
    // Channels are scaled by 255 and rounded: 0.5 gives 127.5 and so 128, 0.002 gives 0.51 and so
    // 1, 0.001 gives 0.255 and so 0.
    const struct {
        double in;
        uint8 out;
    } cases[] = {
        {1.2, 255}, {1.0, 255}, {0.999, 255}, {0.5, 128}, {0.002, 1}, {0.001, 0},
        {0.0, 0},   {-0.1, 0},  {kNaN, 0},    {kInf, 255}, {-kInf, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        // Red goes through the constructor and alpha through toColor, so both routes and both ends
        // of the colour must agree.
        EXPECT_EQ(Color(ColorF(c.in, 0, 0, 0)).r, c.out);
        EXPECT_EQ(ColorF(0, 0, 0, c.in).toColor().a, c.out);
    }
    EXPECT_EQ(Color(ColorF(1.2, 0.5, -0.1, 1)), Color(255, 128, 0, 255));
    const Color implicitlyConverted = ColorF(0, 1, 0, 0.5);
    EXPECT_EQ(implicitlyConverted, Color(0, 255, 0, 128));
}

TEST(ColorCode, DigitsByLength) {
    // Short codes double each digit, which is a factor of 17: 8 becomes 136. The same holds for
    // odd characters: in #ggg each g counts 16, and 16 * 17 = 272 keeps its low byte, 16. Codes of
    // an unsupported length give opaque black.
    const struct {
        const char32_t* code;
        Color expected;
    } cases[] = {
        {U"#f80", {255, 136, 0, 255}},
        {U"#f808", {255, 136, 0, 136}},
        {U"#ff8800", {255, 136, 0, 255}},
        {U"#FF8800", {255, 136, 0, 255}},
        {U"#FF880080", {255, 136, 0, 128}},
        {U"#0a1B2c", {10, 27, 44, 255}},
        {U"ff8800", {0, 0, 0, 255}},   // six characters: no valid length
        {U"xFF8800", {255, 136, 0, 255}}, // the first character is never examined
        {U"", {0, 0, 0, 255}},
        {U"#ff88001", {0, 0, 0, 255}},
        // Other characters are not rejected: 'g' (0x67) gives 7 + 9 = 16; channels keep 8 bits.
        {U"#0g0000", {16, 0, 0, 255}},
        {U"#g00000", {0, 0, 0, 255}}, // 16 * 16 = 256
        {U"#ggg", {16, 16, 16, 255}},
        {U"#zz0000", {(10 + 9) * 16 + 19, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u32string(c.code)));
        EXPECT_EQ(Color(StringView(c.code)), c.expected);
    }
    EXPECT_EQ(ColorF(U"#ff800033"), ColorF(1.0, 128 / 255.0, 0.0, 51 / 255.0));
}

TEST(ColorBytes, HexWordEqualityComplement) {
    EXPECT_EQ(Color(255, 128, 0).toHex(), U"FF8000");
    EXPECT_EQ(Color(1, 2, 3, 4).toHex(), U"010203");
    // Red is the lowest byte of the word and alpha the highest.
    EXPECT_EQ(Color(0x11, 0x22, 0x33, 0x44).asUint32(), 0x44332211u);
    EXPECT_FALSE(Color(10, 20, 30, 40) == Color(10, 20, 30, 41));
    // The complement inverts the colour channels, 255 - 16 = 239, and leaves alpha at 7.
    EXPECT_EQ(~Color(0, 255, 16, 7), Color(255, 0, 239, 7));
    EXPECT_EQ(Color(0x1FF, 0x100, 2, 0x180), Color(255, 0, 2, 128)); // low bytes
    EXPECT_EQ(Color(77, 9), Color(77, 77, 77, 9));
    EXPECT_EQ(Color(Color(1, 2, 3, 4), 200), Color(1, 2, 3, 200));
    Color c;
    EXPECT_EQ(c.set(1, 2, 3).setA(9).setRGB(5), Color(5, 5, 5, 9));
}

TEST(ColorBytes, GrayscaleLerpGamma) {
    EXPECT_EQ(Color(255, 255, 255).grayscale0_255(), 255);
    EXPECT_EQ(Color(100, 0, 0).grayscale0_255(), 29); // 29.9
    EXPECT_NEAR(Color(255, 255, 255).grayscale(), 1.0, 1e-15);
    // The factor is 0.299 / 255 as one constant. The comparison is exact, so dividing by 255 in a
    // separate step could differ in the last bit.
    EXPECT_EQ(Color(100, 0, 0).grayscale(), 100 * 0.001172549019607843);

    // 127.5 is cut to 127 here, whereas the ColorF conversion would round it to 128.
    EXPECT_EQ(Color(0, 0, 0, 0).lerp(Color(255, 255, 255, 255), 0.5), Color(127, 127, 127, 127));
    EXPECT_EQ(Color(200, 0, 0, 0).lerp(Color(100, 0, 0, 0), 0.5), Color(150, 0, 0, 0));
    // No clamping: the low byte of the integer part is stored; huge t saturates first.
    EXPECT_EQ(Color(10, 0, 0, 0).lerp(Color(0, 0, 0, 0), 2.0).r, 246);
    EXPECT_EQ(Color(0, 0, 0, 0).lerp(Color(255, 0, 0, 0), 1e300).r, 255);
    EXPECT_EQ(Color(0, 0, 0, 0).lerp(Color(255, 0, 0, 0), kNaN).r, 0);

    // A gamma of zero or below gives black, avoiding the exponent 1 / gamma; alpha is kept.
    EXPECT_EQ(Color(200, 100, 50, 10).gamma(0), Color(0, 0, 0, 10));
    EXPECT_EQ(Color(200, 100, 50, 10).gamma(-1), Color(0, 0, 0, 10));
    // Gamma 1 must return every byte unchanged. As the result is truncated, a product landing just
    // below v would come out as v - 1.
    for (uint32 v = 0; v < 256; ++v) {
        ASSERT_EQ(Color(v, v, v, 7).gamma(1), Color(v, v, v, 7)) << v;
    }
    EXPECT_EQ(Color(64, 0, 255, 1).gamma(2), Color(127, 0, 255, 1)); // sqrt(64/255) * 255 = 127.75
    // Blue stays 255 because pow(1, NaN) is 1 by the C standard; red and green do become NaN.
    EXPECT_EQ(Color(64, 0, 255, 1).gamma(kNaN), Color(0, 0, 255, 1)); // NaN channels become 0
}

TEST(ColorFArithmetic, AlphaRules) {
    const ColorF c(0.2, 0.2, 0.2, 0.5);
    // A scalar factor leaves alpha alone, but a colour factor multiplies it too: 0.5 * 2 = 1.
    EXPECT_EQ(c * 2, ColorF(0.4, 0.4, 0.4, 0.5));
    EXPECT_EQ(2 * c, ColorF(0.4, 0.4, 0.4, 0.5));
    EXPECT_EQ((c * ColorF(2, 2, 2, 2)).a, 1.0);
    // Sums and differences keep the alpha of the left operand and ignore the right one.
    EXPECT_EQ(ColorF(0.5, 0.5, 0.5, 0.25) + ColorF(0.25, 0, 0, 1), ColorF(0.75, 0.5, 0.5, 0.25));
    EXPECT_EQ(ColorF(0.5, 0.5, 0.5, 0.25) - ColorF(0.25, 0, 0, 1), ColorF(0.25, 0.5, 0.5, 0.25));
    ColorF d(0.5, 0.5, 0.5, 0.25);
    // d goes to 1 and then back to 0.5 with alpha still 0.25; only the colour factor below doubles
    // alpha to 0.5.
    d += ColorF(0.5, 0.5, 0.5, 0.5);
    d *= 0.5;
    EXPECT_EQ(d, ColorF(0.5, 0.5, 0.5, 0.25));
    d *= ColorF(2, 2, 2, 2);
    EXPECT_EQ(d, ColorF(1, 1, 1, 0.5));
    EXPECT_EQ(ColorF(0, 0, 0, 0).lerp(ColorF(1, 1, 1, 1), 0.25), ColorF(0.25, 0.25, 0.25, 0.25));
    // The exponent is 1 / 0.5 = 2, so 0.25 becomes 0.0625 and 0.5 becomes 0.25.
    EXPECT_EQ(ColorF(0.25, 0.5, 1, 0.5).gamma(0.5), ColorF(0.0625, 0.25, 1, 0.5));
    EXPECT_EQ(ColorF(0.25, 0.5, 1, 0.5).gamma(0), ColorF(0, 0, 0, 0.5));
    // The terms are added green, red, blue, as floating-point sums can depend on the order and the
    // comparison is exact.
    EXPECT_EQ(ColorF(0.1, 0.2, 0.3).grayscale(), 0.2 * 0.587 + 0.1 * 0.299 + 0.3 * 0.114);
}

TEST(ColorFConversion, ConstructorsViewsAndFloat4) {
    EXPECT_EQ(ColorF(0.5), ColorF(0.5, 0.5, 0.5, 1));
    // With two numbers the first is the grey level and the second alpha, not red and green.
    EXPECT_EQ(ColorF(0.0, 0.5), ColorF(0, 0, 0, 0.5));
    EXPECT_EQ(ColorF(Vec3(1, 2, 3), 4), ColorF(1, 2, 3, 4));
    EXPECT_EQ(ColorF(ColorF(1, 2, 3, 4), 9), ColorF(1, 2, 3, 9));
    EXPECT_EQ(ColorF(Color(255, 0, 51, 255)), ColorF(1, 0, 0.2, 1));
    EXPECT_EQ(ColorF(1.5, -0.5, 0.1, 2).toFloat4(), Float4(1.5f, -0.5f, 0.1f, 2.0f)); // no clamping
    const ColorF c(1, 2, 3, 4);
    EXPECT_EQ(c.argb(), Vec4(4, 1, 2, 3));
    EXPECT_EQ(c.abgr(), Vec4(4, 3, 2, 1));
    EXPECT_EQ(c.bgr(), Vec3(3, 2, 1));
    EXPECT_EQ(c.gba(), Vec3(2, 3, 4));
    EXPECT_EQ(c.ba(), Vec2(3, 4));
    EXPECT_EQ(c.toVec4(), c.rgba());
    ColorF d;
    EXPECT_EQ(d.set(1, 2, 3).setRGB(7).setA(0.5), ColorF(7, 7, 7, 0.5));
}

TEST(ColorFHash, Fnv1aOverTheFourDoubles) {
    // Fixed results pin the hash to the byte layout and channel order; changing either changes the
    // value.
    EXPECT_EQ(ColorF(0, 0, 0, 0).hash(), 0x0c8210784d8af5a5ull);
    EXPECT_EQ(ColorF(1, 0.5, 0.25, 1).hash(), 0x9c0a219e77950275ull);
    EXPECT_NE(ColorF(0, 0, 0, 0).hash(), ColorF(-0.0, 0, 0, 0).hash()); // the bytes, not the values
}

TEST(ColorShorthands, AlphaTransparencyToColor) {
    EXPECT_EQ(Alpha(128), Color(255, 255, 255, 128));
    EXPECT_EQ(AlphaF(0.25), ColorF(1, 1, 1, 0.25));
    // Transparency is the opposite of alpha: 1 - 0.25 = 0.75.
    EXPECT_EQ(Transparency(0.25), ColorF(1, 1, 1, 0.75));
    const struct {
        double in;
        uint8 out;
    } cases[] = {{1.0, 255}, {2.0, 255}, {0.5, 128}, {0.0, 0}, {-3.0, 0}, {kNaN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ToColor(c.in), Color(c.out, c.out, c.out, 255));
        // The finite inputs are exact in float, so both overloads must give the same bytes.
        EXPECT_EQ(ToColor(static_cast<float>(c.in)), Color(c.out, c.out, c.out, 255));
    }
}

TEST(PaletteColors, CssValuesAndDefaultBackground) {
    EXPECT_EQ(Palette::White, Color(255, 255, 255, 255));
    EXPECT_EQ(Palette::Gray, Color(128, 128, 128, 255));
    // In CSS, Green is the half-bright 128, and full green is called Lime.
    EXPECT_EQ(Palette::Green, Color(0, 128, 0, 255));
    EXPECT_EQ(Palette::Lime, Color(0, 255, 0, 255));
    EXPECT_EQ(Palette::Lightgrey, Color(211, 211, 211, 255));
    EXPECT_EQ(Palette::Rosybrown, Color(188, 143, 143, 255));
    EXPECT_EQ(Palette::Mediumslateblue, Color(123, 104, 238, 255));
    EXPECT_EQ(Palette::DefaultBackground, Color(11, 22, 33, 255));
}

} // namespace color_test
} // namespace hvn
