/*
 * Checks the texts that the script function Format produces, from plain numbers to geometric types
 * and types it has no text for. The table tests paste an expression into a small script, build and
 * run it, then read the script's global String r directly through a pointer. The last test goes
 * the other way as well and writes raw values into script globals before calling. A failed build
 * or call ends a test at once, because r would then say nothing about the case; a wrong text lets
 * the remaining cases run.
 */
#include <angelscript.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "tests/framework/script/script_runner.hpp"

namespace hvn {
namespace script_format_test {

TEST(ScriptFormat, TextsOfValues) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    // Numbers lose trailing zeros and keep five decimals here, so 1.0 gives "1" and a third gives
    // "0.33333"; negative zero loses its sign. The 8-bit integers print as numbers, not
    // characters: -3 and 200 appear as "-3200". A type without a formatter gives a bracketed
    // placeholder instead of a build error. The doubled backslash leaves the \U escape for the
    // script compiler to decode.
    const std::pair<const char*, const char32_t*> cases[] = {
        {"Format()", U""},
        {"Format(String(\"a\\U0001F600\"))", U"a\U0001F600"},
        {"Format(1, true, -2)", U"1true-2"},
        {"Format(2.5)", U"2.5"},
        {"Format(1.0)", U"1"},
        {"Format(1.0 / 3.0)", U"0.33333"},
        {"Format(-0.0)", U"0"},
        {"Format(float(0.25), int8(-3), uint8(200), int64(-9000000000), uint64(18446744073709551615))",
         U"0.25-3200-900000000018446744073709551615"},
        {"Format(1, 2, 3, 4, 5, 6, 7, 8, 9, 10)", U"12345678910"},
        {"Format(none)", U"none"},
        {"Format(Array<int> = {1})", U"[Array<> value (Format not implemented)]"},
        {"Format(UserAction(0))", U"[UserAction value (Format not implemented)]"},
        {"Format(\"x\", Optional<int>())", U"x[Optional<> value (Format not implemented)]"},
        {"Format(C())", U"[C value (Format not implemented)]"},
        {"Format(s, 5)", U"ab5"},
    };
    for (const auto& [expression, expected] : cases) {
        // Class C and the string s exist for the cases that name them: C() has no formatter, and s
        // followed by 5 gives "ab5".
        const std::string code = std::string("class C {}\nString s = \"ab\";\nString r;\nvoid f() { r = ") + expression + "; }";
        ASSERT_TRUE(runner.build(String(Unicode::FromUTF8(code)))) << expression;
        ASSERT_EQ(runner.call("void f()"), "") << expression;
        EXPECT_EQ(*static_cast<const String*>(runner.global("r")), expected) << expression;
    }
}

// The texts of the compound types, each built by its script constructor.
TEST(ScriptFormat, CompoundTexts) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    // Points nest inside lines, triangles, quads and curves, while rectangles and circles print
    // flat. Times read hours, minutes, seconds and hundredths: 3725.5 is 3600 + 120 + 5.5 and
    // gives "1:02:05.50".
    const std::pair<const char*, const char32_t*> cases[] = {
        {"Color(1, 2, 3, 4)", U"(1, 2, 3, 4)"},
        {"ColorF(0.5, 0.25, 1.0 / 3.0, 1)", U"(0.5, 0.25, 0.33333, 1)"},
        {"HSV(120, 0.5, 1, 0.25)", U"(120, 0.5, 1, 0.25)"},
        {"Point(3, -4)", U"(3, -4)"},
        {"Float2(1.5, -2)", U"(1.5, -2)"},
        {"Vec3(1, 2.5, -3)", U"(1, 2.5, -3)"},
        {"Vec4(1, 2, 3, 4)", U"(1, 2, 3, 4)"},
        {"Circular(2, 0.5)", U"(2, 0.5)"},
        {"OffsetCircular(Vec2(1, 2), 3, 0.5)", U"(1, 2, 3, 0.5)"},
        {"Line(0, 1, 2, 3)", U"((0, 1), (2, 3))"},
        {"Rect(1, 2, 3, 4)", U"(1, 2, 3, 4)"},
        {"RectF(0.5, 2, 3, 4)", U"(0.5, 2, 3, 4)"},
        {"Circle(1, 2, 3)", U"(1, 2, 3)"},
        {"Ellipse(1, 2, 3, 4)", U"(1, 2, 3, 4)"},
        {"Triangle(0, 0, 1, 0, 0, 1)", U"((0, 0), (1, 0), (0, 1))"},
        {"Quad(Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1))", U"((0, 0), (1, 0), (1, 1), (0, 1))"},
        {"RoundRect(1, 2, 3, 4, 0.5)", U"(1, 2, 3, 4, 0.5)"},
        {"Bezier2(Vec2(0, 0), Vec2(1, 2), Vec2(3, 0.5))", U"((0, 0), (1, 2), (3, 0.5))"},
        {"Bezier3(Vec2(0, 0), Vec2(1, 2), Vec2(3, 0.5), Vec2(-1, 4))", U"((0, 0), (1, 2), (3, 0.5), (-1, 4))"},
        {"Timer(0.0)", U"0:00:00.00"},
        {"Timer(3725.5)", U"1:02:05.50"},
        {"CustomStopwatch(false)", U"0:00:00.00"},
        {"Stopwatch(false)", U"0:00:00.00"},
        {"Bezier2(Vec2(0, 0), Vec2(1, 2), Vec2(3, 0.5)), Timer(61)", U"((0, 0), (1, 2), (3, 0.5))0:01:01.00"},
    };
    for (const auto& [expression, expected] : cases) {
        // The expression lands between Format's parentheses, so one entry may hold several
        // arguments, as the last case does.
        const std::string code = std::string("String r;\nvoid f() { r = Format(") + expression + "); }";
        ASSERT_TRUE(runner.build(String(Unicode::FromUTF8(code)))) << expression;
        ASSERT_EQ(runner.call("void f()"), "") << expression;
        EXPECT_EQ(*static_cast<const String*>(runner.global("r")), expected) << expression;
    }
}

TEST(ScriptFormat, ValueTypesUseTheirFormatter) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    // Members of these types come with their own bindings; the test fills raw values.
    ASSERT_TRUE(runner.build(U"Point p; Vec2 v; Mat3x2 m; String r;\n"
                             U"void f() { r = Format(p, v); } void g() { r = Format(m); }"));
    // These casts rely on the memory layout of the types: Point as two int32, Vec2 as two doubles
    // and Mat3x2 as six floats. A changed member type would make the writes below wrong without a
    // compile error.
    auto* point = static_cast<int32*>(runner.global("p"));
    auto* vec = static_cast<double*>(runner.global("v"));
    auto* mat = static_cast<float*>(runner.global("m"));
    point[0] = 3;
    point[1] = -4;
    vec[0] = 0.5;
    vec[1] = 2;
    // The six floats are three rows of two, which is how the text groups them: (1, 0), (0, 1), (0,
    // 0).
    const float identity[] = {1, 0, 0, 1, 0, 0};
    std::copy(std::begin(identity), std::end(identity), mat);
    ASSERT_EQ(runner.call("void f()"), "");
    EXPECT_EQ(*static_cast<const String*>(runner.global("r")), U"(3, -4)(0.5, 2)");
    // Both functions are in one module and share r, so the result of f has to be checked before g
    // replaces it.
    ASSERT_EQ(runner.call("void g()"), "");
    EXPECT_EQ(*static_cast<const String*>(runner.global("r")), U"((1, 0),(0, 1),(0, 0))");
}

} // namespace script_format_test
} // namespace hvn
