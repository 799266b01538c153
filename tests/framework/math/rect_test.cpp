/*
 * Checks the integer Rect and the double RectF as plain values, from construction and conversion
 * through placement and accessors to the lines and quads derived from them. Each test stands
 * alone; they share only the limit constants below. Most cases run the same operation on both
 * types, because Rect divides and wraps as int32 does, while RectF keeps fractions. Expected
 * values are mostly compared exactly, and only rotated corners get a tolerance. Coordinates have y
 * pointing down, so the corners and edges run clockwise from the top left.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "framework/core/values/rect.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"

namespace hvn {
namespace rect_test {

constexpr int32 kMin = std::numeric_limits<int32>::min();
constexpr int32 kMax = std::numeric_limits<int32>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Four int32 make 16 bytes and four doubles 32. An added field or virtual function stops the build
// here.
static_assert(std::is_trivially_copyable_v<Rect> && sizeof(Rect) == 16);
static_assert(std::is_trivially_copyable_v<RectF> && sizeof(RectF) == 32);
// Evaluated by the compiler, so it also proves that construction, stretching and comparison work
// in constant expressions.
static_assert(Rect(1, 2, 3, 4).stretched(1) == Rect(0, 1, 5, 6));

TEST(RectConstruction, EveryArgumentForm) {
    const Point p(1, 2);
    const Point s(3, 4);
    // Width and height differ wherever a form takes both, so swapped arguments would be noticed.
    const struct {
        const char* name;
        Rect r;
        Rect expected;
    } cases[] = {
        {"size", Rect(5), {0, 0, 5, 5}},
        {"w, h", Rect(5, 6), {0, 0, 5, 6}},
        {"size point", Rect(s), {0, 0, 3, 4}},
        {"x, y, size", Rect(1, 2, 5), {1, 2, 5, 5}},
        {"x, y, size point", Rect(1, 2, s), {1, 2, 3, 4}},
        {"pos, size", Rect(p, 5), {1, 2, 5, 5}},
        {"pos, w, h", Rect(p, 5, 6), {1, 2, 5, 6}},
        {"pos, size point", Rect(p, s), {1, 2, 3, 4}},
        {"set", Rect().set(p, 7, 8), {1, 2, 7, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.r, c.expected);
    }
    EXPECT_EQ(RectF(Vec2(0.5, 1.5), 2), RectF(0.5, 1.5, 2, 2));
    EXPECT_EQ(RectF(1, 2, Vec2(3, 4)), RectF(1, 2, 3, 4));
    EXPECT_EQ(RectF().set(Vec2(3, 4)), RectF(0, 0, 3, 4));
    EXPECT_EQ(Rect(1, 2, 3, 4).pos(), Point(1, 2));
    EXPECT_EQ(RectF(1, 2, 3, 4).size(), Vec2(3, 4));
}

TEST(RectConversion, WidensAndTruncatesTowardZero) {
    // Copy initialisation compiles only while the widening is implicit. The way back, below, is
    // written as an explicit conversion.
    const RectF widened = Rect(1, -2, 3, 4);
    EXPECT_EQ(widened, RectF(1, -2, 3, 4));
    // The fraction is cut off, not floored: -0.9 becomes 0 and not -1.
    EXPECT_EQ(Rect(RectF(0.9, -0.9, 2.9, 2.9)), Rect(0, 0, 2, 2));
    // Values beyond int32 stop at its limits and NaN becomes 0, where a bare cast would be
    // undefined.
    EXPECT_EQ(Rect(RectF(-1.5, 1e12, -1e12, kNaN)), Rect(-1, kMax, kMin, 0));
    EXPECT_FALSE(RectF(kNaN, 0, 1, 1) == RectF(kNaN, 0, 1, 1));
}

TEST(RectPlacement, SetCenterMoveAndSetters) {
    // Half the size is an integer division, 5 / 2 = 2 and 7 / 2 = 3, so an odd rectangle sits half
    // a unit off the requested centre.
    EXPECT_EQ(Rect(10, 20, 5, 7).setCenter(0, 0), Rect(-2, -3, 5, 7));
    // -5 / 2 truncates to -2, so x becomes 0 + 2. Rounding down would give 3.
    EXPECT_EQ(Rect(10, 20, -5, 7).setCenter(0, 0), Rect(2, -3, -5, 7));
    EXPECT_EQ(RectF(10, 20, 5, 7).setCenter(Vec2(0, 0)), RectF(-2.5, -3.5, 5, 7));
    EXPECT_EQ(Rect(1, 2, 3, 4).movedBy(Point(10, 20)), Rect(11, 22, 3, 4));
    EXPECT_EQ(RectF(1, 2, 3, 4).movedBy(0.5, 0.5), RectF(1.5, 2.5, 3, 4));
    Rect r;
    EXPECT_EQ(r.setPos(1, 2).setSize(Point(3, 4)), Rect(1, 2, 3, 4));
    EXPECT_EQ(Rect(kMax, 0, 1, 1).moveBy(1, 0), Rect(kMin, 0, 1, 1));
}

TEST(RectAccessors, CornersCentresAreaPerimeter) {
    const Rect r(0, 0, 10, 5);
    EXPECT_EQ(r.tl(), Point(0, 0));
    EXPECT_EQ(r.tr(), Point(10, 0));
    EXPECT_EQ(r.br(), Point(10, 5));
    EXPECT_EQ(r.bl(), Point(0, 5));
    EXPECT_EQ(r.center(), Vec2(5, 2.5));
    EXPECT_EQ(Rect(1, 1, 3, 3).topCenter(), Vec2(2.5, 1));
    EXPECT_EQ(Rect(1, 1, 3, 3).bottomCenter(), Vec2(2.5, 4));
    EXPECT_EQ(Rect(1, 1, 3, 3).leftCenter(), Vec2(1, 2.5));
    EXPECT_EQ(Rect(1, 1, 3, 3).rightCenter(), Vec2(4, 2.5));
    EXPECT_EQ(r.area(), 50);
    EXPECT_EQ(r.perimeter(), 30);
    EXPECT_EQ(RectF(0, 0, 2.5, 4).area(), 10);
    EXPECT_EQ(RectF(0, 0, 2.5, 4).perimeter(), 13);
    EXPECT_EQ(RectF(1, 2, 3, 4).br(), Vec2(4, 6));
}

TEST(RectAccessors, Int32OverflowWrapsInsteadOfBeingUndefined) {
    EXPECT_EQ(Rect(kMax, kMax, 1, 1).br(), Point(kMin, kMin));
    // 65536 * 65536 is 2^32, which wraps to exactly 0 in 32 bits.
    EXPECT_EQ(Rect(0, 0, 65536, 65536).area(), 0);
    // kMax + 1 wraps to kMin, and doubling that wraps again, to 0.
    EXPECT_EQ(Rect(0, 0, kMax, 1).perimeter(), 0);
    // The fourth argument is the left side. -1 pulls it inwards, so x goes from kMax to kMin and
    // the width from 1 to 0.
    EXPECT_EQ(Rect(kMax, 0, 1, 1).stretched(0, 0, 0, -1), Rect(kMin, 0, 0, 1));
    EXPECT_EQ(Rect(0, 0, 2, 0).setCenter(kMin, 0).x, kMax);
    // The centres are computed in double and do not wrap.
    EXPECT_EQ(Rect(kMax, 0, kMax, 0).rightCenter(), Vec2(2.0 * kMax, 0));
}

TEST(RectTransforms, StretchedScaledScaledAt) {
    EXPECT_EQ(Rect(10, 10, 20, 20).stretched(2, 3), Rect(8, 7, 24, 26));
    EXPECT_EQ(Rect(10, 10, 20, 20).stretched(Point(-1, 0)), Rect(11, 10, 18, 20));
    // The order is top, right, bottom, left: x = 10 - 4, y = 10 - 1, w = 20 + 4 + 2, h = 20 + 1 +
    // 3.
    EXPECT_EQ(Rect(10, 10, 20, 20).stretched(1, 2, 3, 4), Rect(6, 9, 26, 24));
    EXPECT_EQ(RectF(10, 10, 20, 20).stretched(1, 2, 3, 4), RectF(6, 9, 26, 24));
    EXPECT_EQ(RectF(10, 10, 20, 20).stretched(Vec2(0.5, 1)), RectF(9.5, 9, 21, 22));

    // The centre (5, 10) stays in place: the width of 20 puts x at 5 - 10 = -5.
    EXPECT_EQ(Rect(0, 0, 10, 20).scaled(2), RectF(-5, -10, 20, 40));
    EXPECT_EQ(Rect(0, 0, 10, 20).scaled(0.5, 2), RectF(2.5, -10, 5, 40));
    // A negative factor leaves a negative width with x at the former right edge; the rectangle is
    // not normalised.
    EXPECT_EQ(RectF(0, 0, 10, 20).scaled(Vec2(-1, 1)), RectF(10, 0, -10, 20));

    EXPECT_EQ(Rect(10, 10, 10, 10).scaledAt(Vec2(0, 0), 2), RectF(20, 20, 20, 20));
    EXPECT_EQ(Rect(10, 10, 10, 10).scaledAt(10, 10, 3, 0.5), RectF(10, 10, 30, 5));
    // The position scales about the given point, x = 20 + (10 - 20) * 0.5 = 15, and the size by
    // the factors alone.
    EXPECT_EQ(RectF(10, 10, 10, 10).scaledAt(Vec2(20, 0), Vec2(0.5, 2)), RectF(15, 20, 5, 20));
    EXPECT_EQ(RectF(10, 10, 10, 10).scaledAt(20, 0, Vec2(0.5, 2)), RectF(15, 20, 5, 20));
}

TEST(RectShapes, EdgesRunClockwise) {
    const RectF r(0, 0, 10, 5);
    // Each edge starts where the one before it ends, so the four form a closed outline.
    EXPECT_EQ(r.top(), Line(0, 0, 10, 0));
    EXPECT_EQ(r.right(), Line(10, 0, 10, 5));
    EXPECT_EQ(r.bottom(), Line(10, 5, 0, 5));
    EXPECT_EQ(r.left(), Line(0, 5, 0, 0));
    EXPECT_EQ(Rect(1, 2, 3, 4).bottom(), Line(4, 6, 1, 6));
    EXPECT_EQ(Rect(1, 2, 3, 4).left(), Line(1, 6, 1, 2));
    // Widened before adding: the edge does not wrap around.
    EXPECT_EQ(Rect(kMax, 0, kMax, 1).top(), Line(kMax, 0, 2.0 * kMax, 0));
}

TEST(RectShapes, ShearedAndRounded) {
    // The top edge moves by +2 and the bottom edge by -2, so the centre stays where it was.
    // shearedY likewise lifts the left side and lowers the right.
    EXPECT_EQ(RectF(0, 0, 10, 5).shearedX(2), Quad(2, 0, 12, 0, 8, 5, -2, 5));
    EXPECT_EQ(Rect(0, 0, 10, 5).shearedY(1), Quad(0, -1, 10, 1, 10, 6, 0, 4));
    EXPECT_EQ(Rect(1, 2, 3, 4).rounded(5), RoundRect(1, 2, 3, 4, 5));
    // A negative radius is stored as given and not clamped to 0.
    EXPECT_EQ(RectF(1, 2, 3, 4).rounded(-1), RoundRect(1, 2, 3, 4, -1));
}

TEST(RectShapes, RotatedCorners) {
    // pi / 2 has no exact double, so its cosine is not quite 0 and the corners need a tolerance.
    const auto expectNear = [](const Vec2& a, const Vec2& b) {
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    };
    // A quarter turn clockwise about the centre (5, 2.5): top-left goes to top-right's side.
    const Quad q = RectF(0, 0, 10, 5).rotated(std::numbers::pi / 2);
    // The top left is (-5, -2.5) from the centre. The turn makes that (2.5, -5), which gives (7.5,
    // -2.5).
    expectNear(q.p0, {7.5, -2.5});
    expectNear(q.p1, {7.5, 7.5});
    expectNear(q.p2, {2.5, 7.5});
    expectNear(q.p3, {2.5, -2.5});
    const Quad about = Rect(0, 0, 10, 10).rotatedAt(Vec2(0, 0), std::numbers::pi / 2);
    expectNear(about.p1, {0, 10});
    // The corner on the pivot has no offset to rotate and so stays exact. An angle of 0 likewise
    // returns the corners unchanged.
    EXPECT_EQ(about.p0, Vec2(0, 0));
    EXPECT_EQ(Rect(1, 2, 3, 4).rotatedAt(7, 7, 0), Quad(1, 2, 4, 2, 4, 6, 1, 6));
}

} // namespace rect_test
} // namespace hvn
