/*
 * Compares the script versions of Color, ColorF, HSV and the palette with the framework's C++
 * values. Most checks are tables that pair a script expression with an expected value: the
 * fixture's helpers compile and run the expression, and the result comes back as the C++ type.
 * Checks that need several statements or other types build a small module instead and read its
 * global variables by name. Together the tables pin down where values wrap, clamp, round or keep
 * their alpha.
 */
#include <angelscript.h>
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>

#include "framework/core/values/palette.hpp"
#include "framework/core/values/vector3d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/math/hsv.hpp"
#include "tests/framework/script/script_value_eval.hpp"

namespace hvn {
namespace script_color_test {

// Each test gets its own script runner. The ASSERT in SetUp keeps the test body from running when
// the runner isn't ready.
class ScriptColor : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_runner.ready()); }
    Color color(const std::string& expression) { return test::Evaluate<Color>(m_runner, "Color", expression); }
    ColorF colorF(const std::string& expression) { return test::Evaluate<ColorF>(m_runner, "ColorF", expression); }
    HSV hsv(const std::string& expression) { return test::Evaluate<HSV>(m_runner, "HSV", expression); }
    // Wraps the expression in a function returning double, so it must convert to a number;
    // comparisons are therefore written as "? 1 : 0". A failed build is reported with EXPECT,
    // since ASSERT can't be used in a function that returns a value.
    double value(const std::string& expression) {
        const std::string code = "double f() { return " + expression + "; }";
        EXPECT_TRUE(m_runner.build(String(Unicode::FromUTF8(code)))) << expression;
        return m_runner.value("double f()");
    }
    test::ScriptRunner m_runner;
};

TEST_F(ScriptColor, ColorConstructorsAndMethods) {
    // Integer channels wrap modulo 256: 300 becomes 44, and an alpha of 260 becomes 4. Conversion
    // from floating point clamps and rounds instead, so 1.5 gives 255, -0.2 gives 0 and 0.5 gives
    // 128. lerp does neither: halfway to 255 is cut to 127, and a factor of 2.0 gives 510, which
    // wraps to 254. The colour name "red" isn't parsed and yields opaque black. set with three
    // channels resets alpha to 255, while setRGB, gamma and ~ leave it alone.
    const std::pair<const char*, Color> cases[] = {
        {"Color(300, 0, 0)", Color(44, 0, 0, 255)},
        {"Color(0x1FF)", Color(255, 255, 255, 255)},
        {"Color(10, 20, 30, 40)", Color(10, 20, 30, 40)},
        {"Color(Color(1, 2, 3), 260)", Color(1, 2, 3, 4)},
        {"Color(Color(9, 8, 7, 6))", Color(9, 8, 7, 6)},
        {"Color(ColorF(1.5, -0.2, 0.5, 1.0))", Color(255, 0, 128, 255)},
        {"Color(HSV(120, 1, 1))", Color(0, 255, 0, 255)},
        {"Color(\"#F80\")", Color(255, 136, 0, 255)},
        {"Color(\"#FF880080\")", Color(255, 136, 0, 128)},
        {"Color(\"red\")", Color(0, 0, 0, 255)},
        {"~Color(10, 20, 30, 40)", Color(245, 235, 225, 40)},
        {"Color(0, 0, 0).lerp(Color(255, 255, 255), 0.5)", Color(127, 127, 127, 255)},
        {"Color(0, 0, 0).lerp(Color(255, 255, 255), 2.0)", Color(254, 254, 254, 255)},
        {"Color(255, 255, 255, 7).gamma(0)", Color(0, 0, 0, 7)},
        {"Color(12, 34, 56, 78).gamma(1.0)", Color(12, 34, 56, 78)},
        {"Color(1, 2, 3, 4).set(300, 5, 6)", Color(44, 5, 6, 255)},
        {"Color(1, 2, 3, 4).set(Color(5, 6, 7, 8))", Color(5, 6, 7, 8)},
        {"Color(1, 2, 3, 4).setRGB(0x109)", Color(9, 9, 9, 4)},
        {"Color(1, 2, 3, 4).setRGB(7, 8, 9)", Color(7, 8, 9, 4)},
        {"Color(1, 2, 3, 4).setA(511)", Color(1, 2, 3, 255)},
        {"ColorF(0.5, 1.0, 2.0, 0.0)", Color(128, 255, 255, 0)}, // implicit conversion
        {"ColorF(0.2).toColor()", Color(51, 51, 51, 255)},
        {"Alpha(256)", Color(255, 255, 255, 0)},
        {"ToColor(0.5)", Color(128, 128, 128, 255)},
        {"ToColor(2.0)", Color(255, 255, 255, 255)},
        {"ToColor(-1.0)", Color(0, 0, 0, 255)},
        {"ToColor(0.5f)", Color(128, 128, 128, 255)},
        {"HSV(0, 1, 1, 0.5)", Color(255, 0, 0, 128)},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(color(expression), expected) << expression;

    // The weighted sum for an even grey of 128 ends up at 127, while white still reaches 255. The
    // floating-point version stays just below 1.0 for white, hence the separate less-than check.
    EXPECT_EQ(value("Color(128, 128, 128).grayscale0_255()"), 127);
    EXPECT_EQ(value("Color(255, 255, 255).grayscale0_255()"), 255);
    EXPECT_EQ(value("Color(255, 255, 255).grayscale()"), Color(255, 255, 255).grayscale());
    EXPECT_LT(value("Color(255, 255, 255).grayscale()"), 1.0);
    // Red is the lowest byte and alpha the highest, so the channels 1, 2, 3, 4 read backwards in
    // the hexadecimal number.
    EXPECT_EQ(value("Color(1, 2, 3, 4).asUint32()"), 0x04030201u);
    EXPECT_EQ(value("Color(1, 2, 3) == Color(1, 2, 3, 255) ? 1 : 0"), 1);
    EXPECT_EQ(value("Color(1, 2, 3) == Color(1, 2, 3, 254) ? 1 : 0"), 0);
    // Reads two members in one number: 7 + 10 * 1000 = 10007.
    EXPECT_EQ(value("Color(7, 8, 9, 10).r + Color(7, 8, 9, 10).a * 1000"), 10007);

    // toHex leaves alpha out: the second colour has alpha 4 and still gives six digits.
    ASSERT_TRUE(m_runner.build(U"String a = Color(255, 128, 0).toHex(); String b = Color(1, 2, 3, 4).toHex(); void f() {}"));
    EXPECT_EQ(*static_cast<String*>(m_runner.global("a")), U"FF8000");
    EXPECT_EQ(*static_cast<String*>(m_runner.global("b")), U"010203");
}

TEST_F(ScriptColor, ColorFConstructorsOperatorsAndMethods) {
    // Unlike Color, these channels are neither clamped nor wrapped: lerp by 1.5 from 0 to (1, 2,
    // 4, 8) goes on to (1.5, 3, 6, 12), alpha included. Multiplying by a number keeps alpha,
    // multiplying by a colour multiplies it too (0.5 * 0.5 = 0.25). gamma raises to the
    // reciprocal, so gamma(0.5) squares 0.25 to 0.0625, and gamma(0) gives black rather than a
    // division by zero. Transparency is the complement of alpha: 0.25 gives 0.75.
    const std::pair<const char*, ColorF> cases[] = {
        {"ColorF(0.5)", ColorF(0.5, 0.5, 0.5, 1.0)},
        {"ColorF(0.5, 0.25)", ColorF(0.5, 0.5, 0.5, 0.25)},
        {"ColorF(0.1, 0.2, 0.3)", ColorF(0.1, 0.2, 0.3, 1.0)},
        {"ColorF(ColorF(0.1, 0.2, 0.3, 0.4), 0.9)", ColorF(0.1, 0.2, 0.3, 0.9)},
        {"ColorF(ColorF(0.1, 0.2, 0.3, 0.4))", ColorF(0.1, 0.2, 0.3, 0.4)},
        {"ColorF(ColorF(0.1, 0.2, 0.3, 0.4).rgb(), 0.5)", ColorF(0.1, 0.2, 0.3, 0.5)},
        {"ColorF(Color(255, 0, 51, 102))", ColorF(1.0, 0.0, 0.2, 0.4)},
        {"ColorF(HSV(60, 1, 1))", ColorF(1, 1, 0, 1)},
        {"ColorF(\"#FFFFFF\")", ColorF(1, 1, 1, 1)},
        {"Color(255, 0, 51, 102)", ColorF(1.0, 0.0, 0.2, 0.4)}, // implicit conversion
        {"ColorF(0.2, 0.4, 0.6, 0.5) + ColorF(0.1, 0.1, 0.1, 1.0)", ColorF(0.2, 0.4, 0.6, 0.5) + ColorF(0.1, 0.1, 0.1, 1.0)},
        {"ColorF(0.2, 0.4, 0.6, 0.5) - ColorF(0.1, 0.1, 0.1, 1.0)", ColorF(0.2, 0.4, 0.6, 0.5) - ColorF(0.1, 0.1, 0.1, 1.0)},
        {"ColorF(1, 1, 1, 0.5) * ColorF(0.5, 0.5, 0.5, 0.5)", ColorF(0.5, 0.5, 0.5, 0.25)},
        {"ColorF(0.1, 0.2, 0.3, 0.4) * 2.0", ColorF(0.2, 0.4, 0.6, 0.4)},
        {"2.0 * ColorF(0.1, 0.2, 0.3, 0.4)", ColorF(0.2, 0.4, 0.6, 0.4)},
        {"ColorF(0.25, 0.5, 1.0, 0.3).gamma(0.5)", ColorF(0.0625, 0.25, 1.0, 0.3)},
        {"ColorF(0.25, 0.5, 1.0, 0.3).gamma(0)", ColorF(0, 0, 0, 0.3)},
        {"ColorF(0, 0, 0, 0).lerp(ColorF(1, 2, 4, 8), 1.5)", ColorF(1.5, 3, 6, 12)},
        {"ColorF(1, 2, 3, 4).set(5, 6, 7)", ColorF(5, 6, 7, 1)},
        {"ColorF(1, 2, 3, 4).set(ColorF(5, 6, 7, 8))", ColorF(5, 6, 7, 8)},
        {"ColorF(1, 2, 3, 4).setRGB(9)", ColorF(9, 9, 9, 4)},
        {"ColorF(1, 2, 3, 4).setRGB(7, 8, 9)", ColorF(7, 8, 9, 4)},
        {"ColorF(1, 2, 3, 4).setA(0.5)", ColorF(1, 2, 3, 0.5)},
        {"AlphaF(0.25)", ColorF(1, 1, 1, 0.25)},
        {"Transparency(0.25)", ColorF(1, 1, 1, 0.75)},
        {"HSV(60, 1, 1, 0.5)", ColorF(1, 1, 0, 0.5)}, // implicit conversion
    };
    // The script compiler parses some decimal literals one unit in the last place off, so
    // exact checks below use integers.
    for (const auto& [expression, expected] : cases) {
        const ColorF result = colorF(expression);
        EXPECT_NEAR(result.r, expected.r, 1e-15) << expression;
        EXPECT_NEAR(result.g, expected.g, 1e-15) << expression;
        EXPECT_NEAR(result.b, expected.b, 1e-15) << expression;
        EXPECT_NEAR(result.a, expected.a, 1e-15) << expression;
    }

    // Compound assignment keeps alpha except for the colour-by-colour product.
    ASSERT_TRUE(m_runner.build(U"ColorF a = ColorF(0.5, 0.5, 0.5, 0.5); ColorF b = a; ColorF c = a; ColorF d = a;\n"
                               U"void f() { a += ColorF(0.25, 0.25, 0.25, 1); b -= ColorF(0.25, 0.25, 0.25, 1); c *= 2.0; d *= ColorF(2, 2, 2, 2); }"));
    ASSERT_EQ(m_runner.call("void f()"), "");
    // Every variable starts with 0.5 in all channels. Adding and subtracting 0.25 gives 0.75 and
    // 0.25 and ignores the operand's alpha of 1; doubling gives 1 with alpha still 0.5; only the
    // product with a colour brings alpha to 1 as well.
    const auto global = [&](const char* name) { return *static_cast<ColorF*>(m_runner.global(name)); };
    EXPECT_EQ(global("a"), ColorF(0.75, 0.75, 0.75, 0.5));
    EXPECT_EQ(global("b"), ColorF(0.25, 0.25, 0.25, 0.5));
    EXPECT_EQ(global("c"), ColorF(1, 1, 1, 0.5));
    EXPECT_EQ(global("d"), ColorF(1, 1, 1, 1));

    // Four different channel values make a swapped or repeated channel show up in each of the
    // reorderings below.
    const ColorF sample(1, 2, 3, 4);
    const std::string s = "ColorF(1, 2, 3, 4).";
    EXPECT_EQ(test::Evaluate<Vec4>(m_runner, "Vec4", s + "toVec4()"), sample.toVec4());
    EXPECT_EQ(test::Evaluate<Vec4>(m_runner, "Vec4", s + "rgba()"), sample.rgba());
    EXPECT_EQ(test::Evaluate<Vec4>(m_runner, "Vec4", s + "argb()"), sample.argb());
    EXPECT_EQ(test::Evaluate<Vec4>(m_runner, "Vec4", s + "abgr()"), sample.abgr());
    EXPECT_EQ(test::Evaluate<Vec3>(m_runner, "Vec3", s + "rgb()"), sample.rgb());
    EXPECT_EQ(test::Evaluate<Vec3>(m_runner, "Vec3", s + "gba()"), sample.gba());
    EXPECT_EQ(test::Evaluate<Vec3>(m_runner, "Vec3", s + "bgr()"), sample.bgr());
    EXPECT_EQ(test::Evaluate<Vec2>(m_runner, "Vec2", s + "rg()"), sample.rg());
    EXPECT_EQ(test::Evaluate<Vec2>(m_runner, "Vec2", s + "gb()"), sample.gb());
    EXPECT_EQ(test::Evaluate<Vec2>(m_runner, "Vec2", s + "ba()"), sample.ba());
    EXPECT_EQ(value(s + "grayscale()"), sample.grayscale());
    EXPECT_EQ(value(s + "r + " + s + "a"), 5);

    ASSERT_TRUE(m_runner.build(U"uint64 a = ColorF(1, 2, 3, 4).hash(); uint64 b = ColorF(1, 2, 3, 4).hash();\n"
                               U"uint64 c = ColorF(0.0, 0, 0, 1).hash(); uint64 d = ColorF(-0.0, 0, 0, 1).hash(); void f() {}"));
    const auto hash = [&](const char* name) { return *static_cast<uint64*>(m_runner.global(name)); };
    EXPECT_EQ(hash("a"), sample.hash());
    EXPECT_EQ(hash("a"), hash("b"));
    // 0.0 and -0.0 compare equal but hash differently, so equal colours don't always have equal
    // hashes.
    EXPECT_NE(hash("c"), hash("d"));
}

// Covers the values, the exact set of names and the write protection of the palette.
TEST_F(ScriptColor, PaletteConstantsAreTheFrameworksAndReadOnly) {
    EXPECT_EQ(color("Palette::Lightgrey"), Palette::Lightgrey);
    EXPECT_EQ(color("Palette::DefaultBackground"), Color(11, 22, 33, 255));
    EXPECT_EQ(color("Palette::Orange"), Color(255, 165, 0, 255));
    EXPECT_EQ(value("Palette::Aqua == Palette::Cyan && Palette::Fuchsia == Palette::Magenta ? 1 : 0"), 1);
    int inPalette = 0;
    AngelScript::asIScriptEngine* engine = m_runner.engine();
    // Walks all global properties registered with the script engine, whatever their namespace, and
    // counts those in Palette. Aliases such as Aqua and Cyan are separate properties and count
    // separately.
    for (AngelScript::asUINT i = 0; i < engine->GetGlobalPropertyCount(); ++i) {
        const char* name = nullptr;
        const char* nameSpace = nullptr;
        bool isConst = false;
        engine->GetGlobalPropertyByIndex(i, &name, &nameSpace, nullptr, &isConst);
        if (std::string(nameSpace) == "Palette") {
            ++inPalette;
            EXPECT_TRUE(isConst) << name;
        }
    }
    // Adding or removing a palette constant for scripts means changing this number too.
    EXPECT_EQ(inPalette, 141);
    // Grey names exist in one spelling only, such as Lightgrey without Lightgray; a script using
    // one of these must fail to compile.
    for (const char* missing : {"Lightgray", "Grey", "Darkgrey", "Slategrey"}) {
        const std::string code = std::string("Color g = Palette::") + missing + "; void f() {}";
        EXPECT_FALSE(m_runner.build(String(Unicode::FromUTF8(code)))) << missing;
    }
    // Both assigning the whole constant and writing one of its members must be refused at compile
    // time, so no script gets to run and the framework's own value stays as it was.
    EXPECT_FALSE(m_runner.build(U"void f() { Palette::Red = Color(0, 0, 0); }"));
    EXPECT_FALSE(m_runner.build(U"void f() { Palette::Red.r = 1; }"));
    EXPECT_EQ(Palette::Red, Color(255, 0, 0, 255));
}

TEST_F(ScriptColor, HSVConstructorsConversionsAndOperators) {
    // The constructor stores values as given, even a saturation of 2, but + and - clamp saturation
    // and value to 0..1: 0.8 + 0.5 gives 1 and 0.2 - 0.5 gives 0. Hue isn't wrapped (350 + 20 =
    // 370, 20 - 30 = -10), and alpha comes from the left operand. lerp is plainly linear in hue:
    // halfway from 300 to 60 is 180, not the shorter way round through 0. With two arguments the
    // second is alpha, not saturation.
    const std::pair<const char*, HSV> cases[] = {
        {"HSV()", HSV(0, 0, 0, 1)},
        {"HSV(HSV(1, 2, 3, 4))", HSV(1, 2, 3, 4)},
        {"HSV(90)", HSV(90, 1, 1, 1)},
        {"HSV(90, 0.5)", HSV(90, 1, 1, 0.5)},
        {"HSV(Color(255, 0, 255))", HSV(300, 1, 1, 1)},
        {"HSV(Color(0, 255, 255))", HSV(180, 1, 1, 1)},
        {"HSV(ColorF(0.5, 0.5, 0.5, 0.25))", HSV(0, 0, 0.5, 0.25)},
        {"HSV(350, 0.8, 0.9) + HSV(20, 0.5, 0.5)", HSV(370, 1, 1, 1)},
        {"HSV(20, 0.2, 0.9, 0.5) - HSV(30, 0.5, -0.5)", HSV(-10, 0, 1, 0.5)},
        {"HSV(300, 1, 1).lerp(HSV(60, 1, 1), 0.5)", HSV(180, 1, 1, 1)},
    };
    for (const auto& [expression, expected] : cases) {
        const HSV result = hsv(expression);
        // Hue and alpha must match exactly, while saturation and value may differ by the few units
        // in the last place that EXPECT_DOUBLE_EQ allows.
        EXPECT_EQ(result.h, expected.h) << expression;
        EXPECT_DOUBLE_EQ(result.s, expected.s) << expression;
        EXPECT_DOUBLE_EQ(result.v, expected.v) << expression;
        EXPECT_EQ(result.a, expected.a) << expression;
    }
    // The hue is wrapped only on conversion: -120 acts as 240 and gives blue, and the sum with hue
    // 370 gives the same colour as hue 10. An alpha of 2.0 is clamped to 255, and an argument to
    // toColor replaces the stored alpha.
    const std::pair<const char*, Color> colors[] = {
        {"HSV(0, 1, 1).toColor()", Color(255, 0, 0, 255)},
        {"HSV(240, 1, 1).toColor()", Color(0, 0, 255, 255)},
        {"HSV(-360, 1, 1).toColor()", Color(255, 0, 0, 255)},
        {"HSV(-120, 1, 1).toColor()", Color(0, 0, 255, 255)},
        {"HSV(30, 1, 1).toColor()", Color(255, 128, 0, 255)},
        {"HSV(0, 0, 0.5).toColor()", Color(128, 128, 128, 255)},
        {"HSV(0, 1, 1, 2.0).toColor()", Color(255, 0, 0, 255)},
        {"(HSV(350, 0.8, 0.9) + HSV(20, 0.5, 0.5)).toColor()", HSV(10, 1, 1).toColor()},
        {"HSV(200, 0.5, 0.5).toColor(64)", HSV(200, 0.5, 0.5).toColor(64)},
        {"HSV().toColor()", Color(0, 0, 0, 255)},
        {"HueToColor(90)", Color(128, 255, 0, 255)},
    };
    for (const auto& [expression, expected] : colors) EXPECT_EQ(color(expression), expected) << expression;
    EXPECT_EQ(colorF("HSV(60, 1, 1).toColorF()"), ColorF(1, 1, 0, 1));
    EXPECT_EQ(colorF("HSV(200, 0.5, 0.5).toColorF(0.25)"), HSV(200, 0.5, 0.5).toColorF(0.25));
    // Hue 90 lies halfway between yellow at 60 and green at 120, so red is 0.5 here and rounds to
    // 128 in the integer version above.
    EXPECT_EQ(colorF("HueToColorF(90)"), ColorF(0.5, 1, 0, 1));
    EXPECT_EQ(test::Evaluate<Vec3>(m_runner, "Vec3", "HSV(1, 2, 3, 4).hsv()"), Vec3(1, 2, 3));
    EXPECT_EQ(test::Evaluate<Vec4>(m_runner, "Vec4", "HSV(1, 2, 3, 4).hsva()"), Vec4(1, 2, 3, 4));
    // Reads hue and alpha in one number: 1 + 4 * 10 = 41.
    EXPECT_EQ(value("HSV(1, 2, 3, 4).h + HSV(1, 2, 3, 4).a * 10"), 41);
    ASSERT_TRUE(m_runner.build(U"uint64 a = HSV(1, 2, 3, 4).hash(); void f() {}"));
    EXPECT_EQ(*static_cast<uint64*>(m_runner.global("a")), HSV(1, 2, 3, 4).hash());
}

} // namespace script_color_test
} // namespace hvn
