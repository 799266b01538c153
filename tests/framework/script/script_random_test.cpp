// Random numbers for scripts: with a seeded engine each function consumes the engine's draws in
// its documented order and formula; unseeded, every result stays within its bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "framework/core/base/sfmt19937.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector3d.hpp"
#include "framework/math/hsv.hpp"
#include "tests/framework/script/script_value_eval.hpp"

namespace hvn {
namespace script_random_test {

constexpr double TwoPi = 6.283185307179586;

// The expected values, from a copy of the seeded engine.
class Draws {
public:
    // The engine is copied, so drawing expected values here leaves the thread's engine where it
    // was for the script to use.
    explicit Draws(const SFMT19937& engine) : m_engine(engine) {}
    uint64 raw() { return m_engine(); }
    // The top 53 bits fill a double's precision exactly, so the result is at least 0 and below 1.
    // A raw draw of 2^63 gives 2^52 * 2^-53 = 0.5.
    double unit() { return static_cast<double>(raw() >> 11) * 0x1p-53; }
    // All 64 bits are converted to double, so draws close to 2^64 round up to it and max itself
    // can be returned. A raw draw of 2^63 between 2 and 5 gives 3 * 0.5 + 2 = 3.5.
    double real(double min, double max) { return (max - min) * (static_cast<double>(raw()) / 0x1p64) + min; }
    // Offsets in small ranges: a rejected draw has a chance of about n / 2^64.
    int64 offset(uint64 n) { return static_cast<int64>(raw() % n); }

private:
    SFMT19937 m_engine;
};

// Compares script results with values computed in C++ from the same engine state. The script draws
// from the thread's engine while the expected side draws from a copy, so both see the same
// sequence.
class ScriptRandom : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_runner.ready());
        // Reseeding for each test makes the draws independent of which tests ran before.
        GetThreadRandomEngine().initGenRand(20261214);
    }
    // Must be called before the script runs: the copy starts at the engine's current position, and
    // a copy taken afterwards would already be past the draws to compare.
    Draws expected() const { return Draws(GetThreadRandomEngine()); }
    // The result is read as a double, so callers wrap integer and float results in double(...).
    double value(const std::string& expression) {
        return test::Evaluate<double>(m_runner, "double", expression);
    }
    test::ScriptRunner m_runner;
};

TEST_F(ScriptRandom, SeededScalarsFollowTheirRules) {
    {
        // Each block takes a fresh copy, because the script in the block before has moved the real
        // engine on. The two sides use separate engines, so the order in which EXPECT_EQ evaluates
        // its arguments does not matter.
        Draws d = expected();
        EXPECT_EQ(value("Random()"), d.unit());
    }
    {
        Draws d = expected();
        EXPECT_EQ(value("Random(2.0, 5.0)"), d.real(2.0, 5.0));
    }
    {
        Draws d = expected();
        // Both bounds are included: -5 to 7 is 13 values, and the largest offset, 12, gives 7.
        EXPECT_EQ(value("double(Random(-5, 7))"), static_cast<double>(-5 + d.offset(13)));
    }
    {
        Draws d = expected();
        // With the bounds reversed, the count wraps in 16 bits: 4 - 250 + 1 = -245, which is 65291
        // modulo 65536. The sum is then cut to 8 bits, so offset 10 gives 260, which becomes 4.
        EXPECT_EQ(value("double(Random(uint8(250), uint8(4)))"), static_cast<double>(static_cast<uint8>(250 + d.offset(65291))));
    }
    {
        Draws d = expected();
        // Counting from 0 to -1 inclusive gives 0 values, which cannot serve as a divisor. The
        // expected result is therefore the low 16 bits of the raw draw, with no remainder taken.
        EXPECT_EQ(value("double(Random(int16(-1)))"), static_cast<double>(static_cast<int16>(d.raw())));
    }
    {
        Draws d = expected();
        // Each step stays in float, including the conversion of the raw draw. Computing in double
        // and rounding at the end could differ in the last bit and break the exact comparison.
        EXPECT_EQ(value("double(Random(float(1), float(3)))"),
                  static_cast<double>(2.0f * (static_cast<float>(d.raw()) / 0x1p64f) + 1.0f));
    }
    {
        Draws d = expected();
        // The comparison is strict and unit() stays below 1, so a probability of 0 never succeeds
        // and 1 always does.
        const bool first = d.unit() < 0.25;
        EXPECT_EQ(value("RandomBool(0.25) ? 1.0 : 0.0"), first ? 1.0 : 0.0);
    }
}

TEST_F(ScriptRandom, SeededCompositesDrawTheirComponentsInOrder) {
    {
        Draws d = expected();
        // Draws go into named locals because C++ does not fix the order in which function
        // arguments are evaluated. Width 3 from x = 10 gives 10 to 12, so the right and bottom
        // edges are excluded.
        const int32 x = static_cast<int32>(10 + d.offset(3));
        const int32 y = static_cast<int32>(20 + d.offset(4));
        EXPECT_EQ(test::Evaluate<Point>(m_runner, "Point", "RandomPoint(Rect(10, 20, 3, 4))"), Point(x, y));
    }
    {
        Draws d = expected();
        const double t = d.unit();
        const double theta = d.real(0, TwoPi);
        // The square root spreads points evenly over the area: a quarter of the disc lies within
        // half the radius, and t = 0.25 gives radius 1.5 of 3. The grouping of the products
        // matters, as another order could round differently.
        const Vec2 point(1 + std::cos(theta) * (std::sqrt(t) * 3), 2 + std::sin(theta) * (std::sqrt(t) * 3));
        EXPECT_EQ(test::Evaluate<Vec2>(m_runner, "Vec2", "RandomVec2(Circle(1, 2, 3))"), point);
    }
    {
        Draws d = expected();
        double a = d.unit();
        double b = d.unit();
        // Two free draws would cover a whole parallelogram, so points beyond the diagonal are
        // mirrored back into the triangle. For example, a = 0.75 and b = 0.5 become 0.25 and 0.5,
        // which gives the point (1, 4).
        if (a + b > 1) {
            a = 1 - a;
            b = 1 - b;
        }
        const Vec2 point = Vec2(0, 0) + Vec2(4, 0) * a + Vec2(0, 8) * b;
        EXPECT_EQ(test::Evaluate<Vec2>(m_runner, "Vec2", "RandomVec2(Triangle(0, 0, 4, 0, 0, 8))"), point);
    }
    {
        Draws d = expected();
        const double x = d.real(1, 2);
        // The fixed y of 9.0 consumes no draw, so z takes the second one.
        const double z = d.real(5, 6);
        EXPECT_EQ(test::Evaluate<Vec3>(m_runner, "Vec3", "RandomVec3(Vec2(1, 2), 9.0, Vec2(5, 6))"), Vec3(x, 9, z));
    }
    {
        Draws d = expected();
        // The polar angle is drawn first and evenly over 0 to pi, then the azimuth. The unit
        // vector is built before it is scaled by the length 2.
        const double theta = d.real(0, 3.141592653589793);
        const double phi = d.real(0, TwoPi);
        const Vec3 v(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        EXPECT_EQ(test::Evaluate<Vec3>(m_runner, "Vec3", "RandomVec3(2.0)"), v * 2.0);
    }
    {
        Draws d = expected();
        EXPECT_EQ(test::Evaluate<Color>(m_runner, "Color", "RandomColor()"), HueToColor(d.real(0, 360)));
    }
    {
        Draws d = expected();
        // The order is hue, saturation, value; swapping two of these lines would pair draws with
        // the wrong ranges. Alpha is not drawn and stays 1.
        const double h = d.real(0, 360);
        const double s = d.real(0.5, 1);
        const double v = d.real(0, 0.25);
        const HSV hsv = test::Evaluate<HSV>(m_runner, "HSV", "RandomHSV(Vec2(0, 360), Vec2(0.5, 1), Vec2(0, 0.25))");
        EXPECT_EQ(hsv.h, h);
        EXPECT_EQ(hsv.s, s);
        EXPECT_EQ(hsv.v, v);
        EXPECT_EQ(hsv.a, 1.0);
    }
}

TEST_F(ScriptRandom, EqualBoundsAndEmptyRangesGiveTheBound) {
    // With no width to spread over, the result does not depend on the draw: (4.5 - 4.5) * u + 4.5
    // is 4.5 for every u. A Rect of size 1 by 1 likewise holds a single integer position.
    const std::pair<const char*, double> cases[] = {
        {"double(Random(7, 7))", 7},
        {"double(Random(uint8(9), uint8(9)))", 9},
        {"double(Random(int64(-3), int64(-3)))", -3},
        {"Random(4.5, 4.5)", 4.5},
        {"Random(0.0)", 0},
        {"double(Random(uint8(0)))", 0},
        {"RandomPoint(Rect(6, 9, 1, 1)).x", 6},
        {"RandomVec2(RectF(3, 4, 0, 5)).x", 3},
        {"RandomVec2(Circle(5, 6, 0)).y", 6},
        {"RandomBool(0) ? 1.0 : 0.0", 0},
        {"RandomBool(1) ? 1.0 : 0.0", 1},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(value(expression), expected) << expression;
}

// Unseeded, as scripts see it: 100,000 rounds of each function against its bounds.
TEST(ScriptRandomBounds, HundredThousandDrawsStayWithinBounds) {
    test::ScriptRunner runner;
    ASSERT_TRUE(runner.ready());
    // The loop runs inside one script and counts violations. Random(10, 5) has reversed bounds and
    // must land outside the gap between 5 and 10. An empty Rect gives its top-left corner, and the
    // flat triangle must stay on the line x = y. Blue bounds of 256 to 300 are cut to 8 bits,
    // giving 0 to 44. The reds and bytes arrays check that all 256 values turn up, which 100,000
    // draws make practically certain. The small tolerances absorb rounding.
    ASSERT_TRUE(runner.build(UR"(
int32 violations() {
    int32 bad = 0;
    Array<bool> reds(256, false);
    Array<bool> bytes(256, false);
    for (int i = 0; i < 100000; ++i) {
        double u = Random();
        if (!(u >= 0 && u < 1)) ++bad;
        int32 a = Random(-5, 7);
        if (a < -5 || a > 7) ++bad;
        int32 w = Random(10, 5);
        if (w > 5 && w < 10) ++bad;
        uint8 b = Random(uint8(3), uint8(9));
        if (b < 3 || b > 9) ++bad;
        bytes[Random(uint8(255))] = true;
        int16 s = Random(int16(-300), int16(300));
        if (s < -300 || s > 300) ++bad;
        int64 l = Random(int64(-5), int64(5));
        if (l < -5 || l > 5) ++bad;
        uint64 ul = Random(uint64(10));
        if (ul > 10) ++bad;
        double d = Random(2.0, 3.0);
        if (d < 2 || d > 3) ++bad;
        float f = Random(float(-1), float(1));
        if (f < -1 || f > 1) ++bad;
        Point p = RandomPoint(Rect(10, 20, 3, 4));
        if (p.x < 10 || p.x > 12 || p.y < 20 || p.y > 23) ++bad;
        Point q = RandomPoint(Rect(7, 8, 0, -2));
        if (q.x != 7 || q.y != 8) ++bad;
        Point m = RandomPoint(3, 0);
        if (m.x < 0 || m.x > 3 || m.y != 0) ++bad;
        Vec2 c = RandomVec2(Circle(1, 2, 3));
        if (c.distanceFrom(Vec2(1, 2)) > 3 + 1e-9) ++bad;
        Vec2 r = RandomVec2(RectF(0, 0, 2, 1));
        if (r.x < 0 || r.x > 2 || r.y < 0 || r.y > 1) ++bad;
        Vec2 t = RandomVec2(Triangle(0, 0, 4, 0, 0, 4));
        if (t.x < 0 || t.y < 0 || t.x + t.y > 4 + 1e-9) ++bad;
        Vec2 line = RandomVec2(Triangle(0, 0, 2, 2, 4, 4));
        if (Abs(line.x - line.y) > 1e-9) ++bad;
        if (Abs(RandomVec2().length() - 1) > 1e-12 || Abs(RandomVec2(5.0).length() - 5) > 1e-12) ++bad;
        if (RandomVec3insideUnitSphere().length() >= 1) ++bad;
        if (Abs(RandomVec3().length() - 1) > 1e-12 || Abs(RandomVec3onUnitSphere().length() - 1) > 1e-12) ++bad;
        Vec4 v4 = RandomVec4(1.0, 2.0, 3.0, 4.0);
        if (v4.x < 0 || v4.x > 1 || v4.w < 0 || v4.w > 4) ++bad;
        Color color = RandomColor(Point(0, 255), Point(5, 5), Point(256, 300));
        reds[color.r] = true;
        if (color.g != 5 || color.b > 44 || color.a != 255) ++bad;
        ColorF cf = RandomColorF();
        if (cf.a != 1 || cf.r < 0 || cf.r > 1) ++bad;
        HSV hsv = RandomHSV();
        if (hsv.h < 0 || hsv.h > 360 || hsv.s != 1 || hsv.v != 1 || hsv.a != 1) ++bad;
        if (RandomColor().a != 255 || RandomColorF(Vec2(0, 1), Vec2(0, 1), Vec2(0, 1)).a != 1) ++bad;
    }
    for (uint i = 0; i < 256; ++i) {
        if (!reds[i] || !bytes[i]) ++bad;
    }
    return bad;
}
)"));
    // A script that stops on an exception fails here as well, since value() then returns -12345.
    EXPECT_EQ(runner.value("int32 violations()"), 0);
}

} // namespace script_random_test
} // namespace hvn
