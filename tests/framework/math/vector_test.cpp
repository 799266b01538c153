/*
 * Pins down the arithmetic of the 2D, 3D and 4D vectors and of the integer Point. Layout, constant
 * evaluation and result types are settled by static_assert when the file compiles; the tests then
 * check values at run time. Much of it concerns the edges: integer overflow and zero divisors in
 * Point, NaN and zero-length vectors, out-of-range indices and conversions that do not fit. Many
 * comparisons are exact on purpose, because they fix the order of the floating-point operations
 * and not just the mathematical result.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector4d.hpp"

namespace hvn {
namespace vector_test {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int32 kMin = std::numeric_limits<int32>::min();
constexpr int32 kMax = std::numeric_limits<int32>::max();

static_assert(std::is_trivially_copyable_v<Point> && std::is_trivially_copyable_v<Float2> &&
              std::is_trivially_copyable_v<Vec2> && std::is_trivially_copyable_v<Vec3> &&
              std::is_trivially_copyable_v<Vec4> && std::is_trivially_copyable_v<Float4>);
// Each size is the component size times the component count, so there is no padding: Vec3 is 3 * 8
// = 24 bytes.
static_assert(sizeof(Point) == 8 && sizeof(Float2) == 8 && sizeof(Vec2) == 16 && sizeof(Vec3) == 24 &&
              sizeof(Vec4) == 32 && sizeof(Float4) == 16);

// The value operations are usable in constant expressions.
static_assert((Vec2(1, 2) + Vec2(3, 4)) * 2.0 == Vec2(8, 12));
static_assert(Point(7, -7) / 2 == Point(3, -3));
static_assert(Vec3(1, 0, 0).cross(Vec3(0, 1, 0)) == Vec3(0, 0, 1));

// Mixed Point arithmetic promotes to the floating-point operand's vector.
static_assert(std::is_same_v<decltype(Point() + Float2()), Float2>);
static_assert(std::is_same_v<decltype(Point() - Vec2()), Vec2>);
static_assert(std::is_same_v<decltype(Point() * 2.0f), Float2>);
static_assert(std::is_same_v<decltype(2.0 * Point()), Vec2>);
static_assert(std::is_same_v<decltype(Point() / 2.0f), Float2>);
// An integer factor keeps the result a Point; only a floating-point operand promotes it.
static_assert(std::is_same_v<decltype(Point() * 2), Point>);
static_assert(std::is_same_v<decltype(Float2() + Point()), Float2>);

TEST(VectorConstants, DirectionsFollowScreenIn2DAndYUpIn3D) {
    // In 2D y grows downward, so Up is negative y; the 3D vectors below have Up at positive y.
    EXPECT_EQ(Vec2::Up(), Vec2(0, -1));
    EXPECT_EQ(Vec2::Down(3), Vec2(0, 3));
    EXPECT_EQ(Vec2::Left(2), Vec2(-2, 0));
    EXPECT_EQ(Float2::Right(), Float2(1, 0));
    EXPECT_EQ(Point::Up(4), Point(0, -4));
    EXPECT_EQ(Point::Left(kMin), Point(kMin, 0)); // negation wraps instead of overflowing
    EXPECT_EQ(Vec3::Up(), Vec3(0, 1, 0));
    EXPECT_EQ(Vec3::Down(2), Vec3(0, -2, 0));
    EXPECT_EQ(Vec3::Forward(), Vec3(0, 0, 1));
    EXPECT_EQ(Vec3::Backward(5), Vec3(0, 0, -5));
    EXPECT_EQ(Vec4::UnitW(), Vec4(0, 0, 0, 1));
    EXPECT_EQ(Vec4::All(2), Vec4(2));
}

TEST(VectorConstruction, CombinedFormsPlaceComponentsInOrder) {
    const Vec2 a(1, 2);
    const Vec2 b(3, 4);
    EXPECT_EQ(Vec3(a, 9), Vec3(1, 2, 9));
    EXPECT_EQ(Vec3(9, a), Vec3(9, 1, 2));
    EXPECT_EQ(Vec4(8, 9, a), Vec4(8, 9, 1, 2));
    EXPECT_EQ(Vec4(8, a, 9), Vec4(8, 1, 2, 9));
    EXPECT_EQ(Vec4(a, 8, 9), Vec4(1, 2, 8, 9));
    EXPECT_EQ(Vec4(a, b), Vec4(1, 2, 3, 4));
    EXPECT_EQ(Vec4(Vec3(1, 2, 3), 4), Vec4(1, 2, 3, 4));
    EXPECT_EQ(Vec4(0, Vec3(1, 2, 3)), Vec4(0, 1, 2, 3));
    // Nothing is read from v before the first set, so its initial components do not matter here.
    Vec4 v;
    EXPECT_EQ(v.set(7, Vec3(1, 2, 3)), Vec4(7, 1, 2, 3));
    EXPECT_EQ(v.set(Vec2(5, 6), 7, 8), Vec4(5, 6, 7, 8));
    EXPECT_EQ(Vec2(Point(3, -4)), Vec2(3, -4));
    EXPECT_EQ(Float2(Vec2(0.1, 2)), Float2(0.1f, 2.0f)); // nearest float
}

TEST(VectorOperators, ComponentwiseAndScalar) {
    EXPECT_EQ(Vec2(1, 2) * Vec2(3, 4), Vec2(3, 8));
    EXPECT_EQ(Vec2(3, 8) / Vec2(3, 4), Vec2(1, 2));
    EXPECT_EQ(-Vec3(1, -2, 3), Vec3(-1, 2, -3));
    EXPECT_EQ(3.0 * Vec4(1, 2, 3, 4), Vec4(3, 6, 9, 12));
    Vec2 v(1, 1);
    // v goes from (1, 1) to (2, 3), then (4, 6), then (3, 5).
    v += Vec2(1, 2);
    v *= Vec2(2, 2);
    v -= Vec2(1, 1);
    EXPECT_EQ(v, Vec2(3, 5));
}

TEST(VectorOperators, ScalarDivisionMultipliesByTheReciprocal) {
    // 49 * (1 / 49) is one ulp below 1; true division would give exactly 1.
    const double viaReciprocal = 49.0 * (1.0 / 49.0);
    // Stops the test if the two ways of dividing agree for 49, since the checks below could then
    // not tell them apart.
    ASSERT_NE(viaReciprocal, 1.0);
    EXPECT_EQ((Vec2(49, 49) / 49.0).x, viaReciprocal);
    EXPECT_EQ((Vec3(49, 0, 0) / 49.0).x, viaReciprocal);
    EXPECT_EQ((Vec4(49, 0, 0, 0) / 49.0).x, viaReciprocal);
    Vec2 v(49, 49);
    v /= 49.0;
    EXPECT_EQ(v.x, viaReciprocal);
    // A Point divided by a double divides directly.
    EXPECT_EQ((Point(49, 49) / 49.0).x, 1.0);
}

TEST(VectorOperators, EqualityIsFloatingPointComparison) {
    // NaN is unequal to itself, so a vector holding one does not even equal an identical vector.
    EXPECT_FALSE(Vec2(kNaN, 0) == Vec2(kNaN, 0));
    EXPECT_TRUE(Vec2(-0.0, 0) == Vec2(0.0, 0));
    EXPECT_TRUE(Vec2(-0.0, 0.0).isZero());
    // isZero has no tolerance: the smallest non-zero component counts.
    EXPECT_FALSE(Vec2(0, 1e-300).isZero());
    EXPECT_TRUE(Vec4(0, 0, kNaN, 0).hasNaN());
    EXPECT_FALSE(Vec3(1, 2, 3).hasNaN());
}

TEST(PointArithmetic, IntegerDivisionTruncatesTowardZero) {
    EXPECT_EQ(Point(7, -7) / 2, Point(3, -3));
    // 7 / -2 is -3.5 and gives -3; -7 / 3 is about -2.33 and gives -2. Rounding down would give -4
    // and -3.
    EXPECT_EQ(Point(7, -7) / Point(-2, 3), Point(-3, -2));
    EXPECT_EQ(Point(3, 4) * Point(2, -1), Point(6, -4));
    Point p(10, 20);
    p /= 3;
    EXPECT_EQ(p, Point(3, 6));
}

TEST(PointArithmetic, OverflowAndZeroDivisorsAreDefined) {
    // Sums wrap modulo 2^32, so one past the highest int32 is the lowest.
    EXPECT_EQ(Point(kMax, 0) + Point(1, 0), Point(kMin, 0));
    EXPECT_EQ(Point(kMin, 0) - Point(1, 0), Point(kMax, 0));
    EXPECT_EQ(-Point(kMin, 1), Point(kMin, -1));
    // 65536 * 65536 is 2^32, whose low 32 bits are 0, while 3 * 65536 still fits.
    EXPECT_EQ(Point(65536, 3) * 65536, Point(0, 196608));
    // The quotient 2147483648 does not fit an int32, and the built-in division would be undefined;
    // the result wraps back to kMin.
    EXPECT_EQ(Point(kMin, 8) / -1, Point(kMin, -8));
    // A zero divisor gives 0 on its own axis only: in the next line x becomes 0 while y is still 6
    // / 2 = 3.
    EXPECT_EQ(Point(5, -5) / 0, Point(0, 0));
    EXPECT_EQ(Point(5, 6) / Point(0, 2), Point(0, 3));
    EXPECT_EQ(Point(kMax, 0).movedBy(1, 0), Point(kMin, 0));
}

TEST(PointLength, SquaresAreSummedWithoutOverflow) {
    EXPECT_EQ(Point(3, 4).length(), 5.0);
    // 50000 squared is 2,500,000,000, above the int32 maximum of 2,147,483,647, so squaring in
    // int32 would overflow.
    EXPECT_EQ(Point(50000, 0).lengthSq(), 2500000000.0);
    // Each square is 2^62 and their sum is one more than an int64 can hold, yet a double holds
    // this power of two exactly.
    EXPECT_EQ(Point(kMin, kMin).lengthSq(), 9223372036854775808.0); // 2^63
    EXPECT_EQ(Point(1, 2).distanceFrom(Point(4, 6)), 5.0);
    // The difference itself, 4294967295, already exceeds an int32, so the operands must be widened
    // before the subtraction.
    EXPECT_EQ(Point(kMin, 0).distanceFromSq(Point(kMax, 0)), 4294967295.0 * 4294967295.0);
    // Against a Float2 the distance is computed in float.
    static_assert(std::is_same_v<decltype(Point().distanceFrom(Float2())), float>);
    EXPECT_FLOAT_EQ(Point(0, 0).distanceFrom(Float2(3, 4)), 5.0f);
    EXPECT_EQ(Point(0, 0).distanceFrom(Vec2(3, 4)), 5.0);
}

TEST(VectorLength, NormalizeSetLengthAndClampLength) {
    // The inverse length of a zero vector is infinity, and 0 times infinity is NaN. Callers must
    // rule out zero vectors themselves.
    EXPECT_TRUE(Vec2(0, 0).normalized().hasNaN());
    EXPECT_EQ(Vec2(0, 0).lengthInv(), std::numeric_limits<double>::infinity());
    // The expected value is written as a product because 3 * (1.0 / 5.0) differs from 3 / 5.0 in
    // the last bit.
    EXPECT_EQ(Vec2(3, 4).normalized(), Vec2(3, 4) * (1.0 / 5.0));

    Vec2 zero(0, 0);
    // Unlike normalized, setLength leaves a zero vector as it is.
    EXPECT_EQ(zero.setLength(5), Vec2(0, 0));
    Vec2 v(3, 4);
    EXPECT_EQ(v.setLength(10), Vec2(6, 8));
    EXPECT_EQ(Vec3(0, 3, 4).setLength(10), Vec3(0, 6, 8));

    const Vec2 w(3, 4);
    EXPECT_EQ(w.clampLength(5), w); // exactly at the limit: unchanged
    // The length 5 is halved to 2.5, so both components are halved.
    EXPECT_EQ(w.clampLength(2.5), Vec2(1.5, 2));
    EXPECT_EQ(w, Vec2(3, 4)); // clampLength returns a copy
    EXPECT_EQ(Vec4(0, 0, 3, 4).clampLength(2.5), Vec4(0, 0, 1.5, 2));
}

TEST(VectorGeometry, RotationIsClockwiseOnScreen) {
    const Vec2 r = Vec2(1, 0).rotated(kPi / 2);
    // kPi / 2 is itself rounded, so the cosine is tiny but not exactly 0.
    EXPECT_NEAR(r.x, 0, 1e-15);
    EXPECT_NEAR(r.y, 1, 1e-15);
    Float2 f(0, -1);
    f.rotate(static_cast<float>(kPi / 2));
    EXPECT_NEAR(f.x, 1, 1e-6);
    EXPECT_NEAR(f.y, 0, 1e-6);
}

TEST(VectorGeometry, GetAngleIsSignedAndNaNForZeroVectors) {
    // The sign follows the turn from this vector to the argument: positive is clockwise on screen.
    // Opposite vectors give plus pi.
    EXPECT_DOUBLE_EQ(Vec2(1, 0).getAngle(Vec2(0, 1)), kPi / 2);
    EXPECT_DOUBLE_EQ(Vec2(1, 0).getAngle(Vec2(0, -1)), -kPi / 2);
    EXPECT_DOUBLE_EQ(Vec2(1, 0).getAngle(Vec2(-1, 0)), kPi);
    // NaN cannot be checked with ==, so the bits are compared. The double and float versions
    // return different patterns: only the float one has its top mantissa bit set.
    EXPECT_EQ(std::bit_cast<uint64>(Vec2(0, 0).getAngle(Vec2(1, 0))), 0x7FF0000000000001ull);
    EXPECT_EQ(std::bit_cast<uint64>(Vec2(1, 0).getAngle(Vec2(0, 0))), 0x7FF0000000000001ull);
    EXPECT_EQ(std::bit_cast<uint32>(Float2(0, 0).getAngle(Float2(1, 0))), 0x7FC00000u);
}

TEST(VectorGeometry, DotCrossProjection) {
    EXPECT_EQ(Vec2(1, 2).dot(Vec2(3, 4)), 11);
    EXPECT_EQ(Vec2(1, 2).cross(Vec2(3, 4)), -2);
    // (3*7 - 4*6, 4*5 - 2*7, 2*6 - 3*5) gives (-3, 6, -3).
    EXPECT_EQ(Vec3(2, 3, 4).cross(Vec3(5, 6, 7)), Vec3(-3, 6, -3));
    EXPECT_EQ(Vec4(1, 2, 3, 4).dot(Vec4(1, 1, 1, 1)), 10);
    // Projecting onto a zero vector gives zero instead of the NaN that dividing by its squared
    // length would produce.
    EXPECT_EQ(Vec2(2, 2).projection(Vec2(0, 0)), Vec2(0, 0));
    EXPECT_EQ(Vec2(2, 2).projection(Vec2(0, 5)), Vec2(0, 2));
    EXPECT_EQ(Vec3(1, 2, 2).distanceFrom(0, 0, 0), 3);
}

TEST(VectorGeometry, LerpAndElem) {
    EXPECT_EQ(Vec2(0, 10).lerp(Vec2(10, 20), 0.25), Vec2(2.5, 12.5));
    EXPECT_EQ(Float2(0, 10).lerp(Float2(10, 20), 0.5), Float2(5, 15));
    // The result is a Vec2, so the 0.5 between two whole coordinates survives.
    EXPECT_EQ(Point(0, 10).lerp(Vec2(1, 20), 0.5), Vec2(0.5, 15));
    EXPECT_EQ(Vec4(0, 0, 0, 0).lerp(Vec4(4, 4, 4, 4), 0.5), Vec4(2));
    EXPECT_EQ(Vec4(1, 2, 3, 4).elem(3), 4);
    EXPECT_EQ(Vec4(1, 2, 3, 4).elem(4), 0);
    EXPECT_EQ(Vec2(1, 2).elem(1), 2);
    EXPECT_EQ(Vec2(1, 2).elem(2), 0);
    // The largest possible index would wrap to 0 if the bounds check added 1 to it.
    EXPECT_EQ(Vec3(1, 2, 3).elem(~std::size_t{0}), 0);
}

TEST(VectorSwizzle, ReordersComponents) {
    EXPECT_EQ(Vec4(1, 2, 3, 4).wzyx(), Vec4(4, 3, 2, 1));
    EXPECT_EQ(Vec4(1, 2, 3, 4).yzwx(), Vec4(2, 3, 4, 1));
    EXPECT_EQ(Vec4(1, 2, 3, 4).wzy(), Vec3(4, 3, 2));
    EXPECT_EQ(Vec4(1, 2, 3, 4).xw(), Vec2(1, 4));
    EXPECT_EQ(Vec3(1, 2, 3).zxy(), Vec3(3, 1, 2));
    EXPECT_EQ(Vec3(1, 2, 3).zy(), Vec2(3, 2));
    EXPECT_EQ(Point(1, 2).yx(), Point(2, 1));
    EXPECT_EQ(Float2(1, 2).yy(), Float2(2, 2));
}

TEST(VectorConversion, AsPointTruncatesAndSaturates) {
    // Truncation goes toward zero: -1.7 becomes -1, not -2.
    EXPECT_EQ(Vec2(-1.7, 2.9).asPoint(), Point(-1, 2));
    EXPECT_EQ(Float2(3.99f, -0.5f).asPoint(), Point(3, 0));
    EXPECT_EQ(Vec2(1e20, -1e20).asPoint(), Point(kMax, kMin));
    // NaN becomes 0, and infinity saturates like any value too large.
    EXPECT_EQ(Vec2(kNaN, std::numeric_limits<double>::infinity()).asPoint(), Point(0, kMax));
}

TEST(VectorClamp, KeepsEachAxisInsideTheClosedRectangle) {
    Float2 f(5, 5);
    f.clamp(RectF(0, 0, 4, 4));
    EXPECT_EQ(f, Float2(4, 4));
    EXPECT_EQ(Vec2(-1, 9).clamped(RectF(0, 0, 4, 4)), Vec2(0, 4));
    EXPECT_EQ(Vec2(2, 4).clamped(RectF(0, 0, 4, 4)), Vec2(2, 4));
    // With a negative width a coordinate not below x becomes x + w.
    EXPECT_EQ(Vec2(5, 1).clamped(RectF(3, 0, -2, 4)), Vec2(1, 1));
    // 2 lies between the edges 1 and 3 but is still raised to 3, because the lower bound x is
    // tested first.
    EXPECT_EQ(Vec2(2, 1).clamped(RectF(3, 0, -2, 4)), Vec2(3, 1));
}

} // namespace vector_test
} // namespace hvn
