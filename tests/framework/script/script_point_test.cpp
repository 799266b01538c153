/*
 * Checks how Point behaves inside scripts by running script expressions and comparing their
 * results with values built in C++. The fixture owns one script runner, and its helpers wrap an
 * expression, build it and return the result in the wanted type, so most tests are tables of
 * expression and expected value. Each build replaces the script that later calls and global
 * lookups refer to. Tests that need script globals therefore build their own code, fill or read
 * the globals by address, and call that same build before anything else is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "tests/framework/script/script_value_eval.hpp"

namespace hvn {
namespace script_point_test {

class ScriptPoint : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no expression runs on a host
    // that failed to initialise.
    void SetUp() override { ASSERT_TRUE(m_runner.ready()); }
    Point point(const std::string& expression) { return test::Evaluate<Point>(m_runner, "Point", expression); }
    Float2 float2(const std::string& expression) { return test::Evaluate<Float2>(m_runner, "Float2", expression); }
    Vec2 vec2(const std::string& expression) { return test::Evaluate<Vec2>(m_runner, "Vec2", expression); }
    // The expression becomes the body of a script function returning double, so integer results
    // are widened on return. A bool does not convert to a number in the script language, which is
    // why callers append "? 1 : 0" to conditions.
    double value(const std::string& expression) {
        const std::string code = "double f() { return " + expression + "; }";
        EXPECT_TRUE(m_runner.build(String(Unicode::FromUTF8(code)))) << expression;
        return m_runner.value("double f()");
    }
    test::ScriptRunner m_runner;
};

TEST_F(ScriptPoint, ConstructorsIntegerArithmeticAndStatics) {
    // Several rows pin edge cases of 32-bit integers. Division truncates towards zero, so -7 / 2
    // gives -3, not -4. Dividing by 0 gives 0 instead of stopping the script, 2147483647 + 1 wraps
    // to the minimum, and the minimum divided by -1 stays the minimum. That minimum is spelled
    // -2147483647 - 1 because the literal 2147483648 does not fit an int.
    const std::pair<const char*, Point> cases[] = {
        {"Point(3, -4)", Point(3, -4)},
        {"Point(Point(5, 6))", Point(5, 6)},
        {"{3, 4}", Point(3, 4)},
        {"-Point(1, -2)", Point(-1, 2)},
        {"Point(1, 2) + Point(10, 20)", Point(11, 22)},
        {"Point(1, 2) - Point(10, 20)", Point(-9, -18)},
        {"Point(2147483647, 0) + Point(1, 0)", Point(-2147483647 - 1, 0)},
        {"Point(1, 2) * 3", Point(3, 6)},
        {"3 * Point(1, 2)", Point(3, 6)},
        {"Point(2, 3) * Point(4, -5)", Point(8, -15)},
        {"Point(7, -7) / 2", Point(3, -3)},
        {"Point(7, -7) / Point(2, 3)", Point(3, -2)},
        {"Point(7, -7) / 0", Point(0, 0)},
        {"Point(-2147483648, 7) / -1", Point(-2147483647 - 1, -7)},
        {"Point(1, 2).set(5, 6)", Point(5, 6)},
        {"Point(1, 2).set(Point(7, 8))", Point(7, 8)},
        {"Point(1, 2).movedBy(3, 4)", Point(4, 6)},
        {"Point(1, 2).movedBy(Point(3, 4))", Point(4, 6)},
        {"Point(1, 2).moveBy(3, 4)", Point(4, 6)},
        {"Point(1, 2).moveBy(Point(-1, -2))", Point(0, 0)},
        {"Point(1, 2).xx()", Point(1, 1)},
        {"Point(1, 2).xy()", Point(1, 2)},
        {"Point(1, 2).yx()", Point(2, 1)},
        {"Point(1, 2).yy()", Point(2, 2)},
        {"Point::Zero()", Point(0, 0)},
        {"Point::One()", Point(1, 1)},
        {"Point::All(-3)", Point(-3, -3)},
        {"Point::UnitX()", Point(1, 0)},
        {"Point::UnitY()", Point(0, 1)},
        {"Point::Left(5)", Point(-5, 0)},
        {"Point::Right()", Point(1, 0)},
        {"Point::Up()", Point(0, -1)},
        {"Point::Down(2)", Point(0, 2)},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(point(expression), expected) << expression;

    // The globals b and c are initialised from a before f() runs, so this also shows that Point is
    // copied by value: if they were aliases of a, its += would show up in them.
    ASSERT_TRUE(m_runner.build(U"Point a = Point(1, 2); Point b = a; Point c = a; Point d = Point(7, -7);\n"
                               U"void f() { a += Point(10, 10); b -= Point(1, 1); c *= -3; d /= 2; }"));
    // The globals hold their starting values until f() has run, so the call must finish before
    // they are read.
    ASSERT_EQ(m_runner.call("void f()"), "");
    // For object types the address is that of the object itself, so the cast must match the type
    // declared in the script. The name has to exist there, since global() returns null for an
    // unknown one.
    const auto global = [&](const char* name) { return *static_cast<Point*>(m_runner.global(name)); };
    EXPECT_EQ(global("a"), Point(11, 12));
    EXPECT_EQ(global("b"), Point(0, 1));
    EXPECT_EQ(global("c"), Point(-3, -6));
    EXPECT_EQ(global("d"), Point(3, -3));

    // The tens digit holds x and the units digit y, so swapped members would give 43 instead of
    // 34.
    EXPECT_EQ(value("Point(3, 4).x * 10 + Point(3, 4).y"), 34);
    EXPECT_EQ(value("Point(1, 2) == Point(1, 2) ? 1 : 0"), 1);
    EXPECT_EQ(value("Point(1, 2) == Point(2, 1) ? 1 : 0"), 0);
    EXPECT_EQ(value("Point(0, 0).isZero() && !Point(0, 1).isZero() ? 1 : 0"), 1);
}

TEST_F(ScriptPoint, MixedArithmeticFollowsTheFloatingOperand) {
    // One float operand is enough to make the result a Float2. Multiplying by 1.0f serves only to
    // turn a Point into a Float2 argument. In the division row, (4, 4) * 0.5f is (2, 2), so (1, 2)
    // becomes (0.5, 1). The inputs are chosen so that each result is exact in binary, which allows
    // plain equality.
    const std::pair<const char*, Float2> floats[] = {
        {"Point(1, 2) * 0.5f", Float2(0.5f, 1.0f)},
        {"0.5f * Point(1, 2)", Float2(0.5f, 1.0f)},
        {"Point(1, 3) / 2.0f", Float2(0.5f, 1.5f)},
        {"Point(1, 2)", Float2(1.0f, 2.0f)}, // implicit conversion
        {"Point(1, 2) + Point(3, 4) * 0.5f", Float2(2.5f, 4.0f)},
        {"Point(1, 2) - Point(3, 4) * 0.5f", Float2(-0.5f, 0.0f)},
        {"Point(1, 2) * (Point(3, 4) * 0.5f)", Float2(1.5f, 4.0f)},
        {"Point(1, 2) / (Point(4, 4) * 0.5f)", Float2(0.5f, 1.0f)},
        {"Point(1, 2).movedBy(Point(3, 4) * 0.5f)", Float2(2.5f, 4.0f)},
        {"Point(0, 10).lerp(Point(10, 20) * 1.0f, 0.5)", Float2(5.0f, 15.0f)},
    };
    for (const auto& [expression, expected] : floats) EXPECT_EQ(float2(expression), expected) << expression;
    // The same rules with double operands, giving Vec2. The lerp row moves a quarter of the way
    // from (0, 10) to (10, 20): 0 + 10 * 0.25 = 2.5 and 10 + 10 * 0.25 = 12.5.
    const std::pair<const char*, Vec2> doubles[] = {
        {"Point(1, 2) * 0.5", Vec2(0.5, 1.0)},
        {"2.5 * Point(2, 0)", Vec2(5.0, 0.0)},
        {"Point(1, 3) / 2.0", Vec2(0.5, 1.5)},
        {"Point(1, 2)", Vec2(1.0, 2.0)}, // implicit conversion
        {"Point(1, 2) + Point(3, 4) * 0.5", Vec2(2.5, 4.0)},
        {"Point(1, 2) - Point(3, 4) * 0.5", Vec2(-0.5, 0.0)},
        {"Point(1, 2) * (Point(3, 4) * 0.5)", Vec2(1.5, 4.0)},
        {"Point(1, 2) / (Point(4, 4) * 0.5)", Vec2(0.5, 1.0)},
        {"Point(1, 2).movedBy(Point(3, 4) * 0.5)", Vec2(2.5, 4.0)},
        {"Point(0, 10).lerp(Point(10, 20) * 1.0, 0.25)", Vec2(2.5, 12.5)},
    };
    for (const auto& [expression, expected] : doubles) EXPECT_EQ(vec2(expression), expected) << expression;
}

TEST_F(ScriptPoint, DistancesAndLengths) {
    // The 3-4-5 triangle keeps square roots exact, so results can be compared without a tolerance.
    // 50000 squared is 2500000000, above the int32 maximum of 2147483647, so those rows fail if
    // the squares are computed in 32 bits.
    const std::pair<const char*, double> cases[] = {
        {"Point(3, 4).length()", 5.0},
        {"Point(3, 4).lengthSq()", 25.0},
        {"Point(0, 0).distanceFrom(Point(3, 4))", 5.0},
        {"Point(0, 0).distanceFrom(3.0, 4.0)", 5.0},
        {"Point(0, 0).distanceFrom(Point(3, 4) * 1.0f)", 5.0},
        {"Point(0, 0).distanceFrom(Point(3, 4) * 1.0)", 5.0},
        {"Point(1, 1).distanceFromSq(4.0, 5.0)", 25.0},
        {"Point(0, 0).distanceFromSq(Point(50000, 0))", 2500000000.0},
        {"Point(0, 0).distanceFromSq(Point(3, 4) * 1.0f)", 25.0},
        {"Point(0, 0).distanceFromSq(Point(3, 4) * 1.0)", 25.0},
        // Exact rather than wrapped in 32 bits.
        {"Point(50000, 0).lengthSq()", 2500000000.0},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(value(expression), expected) << expression;
}

TEST_F(ScriptPoint, Intersections) {
    // Against another Point the test is equality, but against a floating position it is a distance
    // below 1: (1.5, 1.5) lies about 0.71 from (1, 1) and hits.
    const std::pair<const char*, double> cases[] = {
        {"Point(1, 1).intersects(Point(1, 1))", 1},
        {"Point(1, 1).intersects(Point(1, 2))", 0},
        {"Point(1, 1).intersects(Point(3, 3) * 0.5)", 1},
        {"Point(1, 1).intersects(Point(2, 1) * 1.0)", 0}, // distance exactly 1
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(value(std::string(expression) + " ? 1 : 0"), expected) << expression;

    // The rectangles are script globals so that C++ can change them between calls without a
    // rebuild. Each of the four tests adds its own decimal digit, so one number tells which of
    // them hit.
    ASSERT_TRUE(m_runner.build(U"Rect r; RectF rf;\n"
                               U"int f() { return (Point(1, 1).intersects(r) ? 1 : 0) + (Point(2, 2).intersects(r) ? 10 : 0)\n"
                               U"  + (Point(0, 0).intersects(rf) ? 100 : 0) + (Point(2, 2).intersects(rf) ? 1000 : 0); }"));
    *static_cast<Rect*>(m_runner.global("r")) = Rect(0, 0, 2, 2);
    *static_cast<RectF*>(m_runner.global("rf")) = RectF(-0.5, -0.5, 2.5, 2.5);
    // 101 means that (1, 1) hits r and (0, 0) hits rf. (2, 2) misses both because it lies on their
    // right and bottom edges, which are excluded: 0 + 2 for r and -0.5 + 2.5 for rf.
    EXPECT_EQ(m_runner.value("int f()"), 101);
    *static_cast<Rect*>(m_runner.global("r")) = Rect(2147483600, 0, 100, 100);
    // Only r has changed, so rf still contributes its 100.
    EXPECT_EQ(m_runner.value("int f()"), 100); // x + w beyond int32 does not wrap into a hit
}

TEST_F(ScriptPoint, MouseTestsReachTheFramework) {
    // No engine runs: the cursor is at (0, 0) and no button is down.
    EXPECT_EQ(value("Point(0, 0).mouseOver() ? 1 : 0"), 1);
    EXPECT_EQ(value("Point(1, 0).mouseOver() ? 1 : 0"), 0);
    // The point lies under the cursor, so a 0 here comes from the button state and not from the
    // position.
    for (const char* member : {"leftClicked", "leftPressed", "leftReleased", "rightClicked", "rightPressed", "rightReleased"}) {
        EXPECT_EQ(value(std::string("Point(0, 0).") + member + "() ? 1 : 0"), 0) << member;
    }
}

} // namespace script_point_test
} // namespace hvn
