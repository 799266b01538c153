/*
 * Builds 3x2 matrices, compares their entries and sends points through them to fix the
 * conventions. Points act as row vectors: the third row holds the translation, and in a product
 * the left matrix applies first. Entries are floats, so results that involve a rotation are
 * compared with a tolerance, or with values computed in the same float steps.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <type_traits>

#include "framework/core/values/mat3x2.hpp"

namespace hvn {
namespace mat3x2_test {

constexpr double kPi = std::numbers::pi;

// Six floats without padding, in a type that can be copied byte by byte.
static_assert(std::is_trivially_copyable_v<Mat3x2> && sizeof(Mat3x2) == 24);
static_assert(Mat3x2::Translate(1, 2).translated(3, 4) == Mat3x2::Translate(4, 6));

// Taking the array by reference to exactly six floats stops a longer list from compiling. The
// order is row by row, and -0.0 equals 0.
void ExpectEntries(const Mat3x2& m, const float (&e)[6]) {
    EXPECT_EQ(m._11, e[0]);
    EXPECT_EQ(m._12, e[1]);
    EXPECT_EQ(m._21, e[2]);
    EXPECT_EQ(m._22, e[3]);
    EXPECT_EQ(m._31, e[4]);
    EXPECT_EQ(m._32, e[5]);
}

// Scaling about a centre leaves centre - scale * centre in the third row: for scale (2, 0.5) and
// centre (4, 8) that is 4 - 8 = -4 and 8 - 4 = 4.
TEST(Mat3x2Builders, EntriesWithCentres) {
    const struct {
        const char* name;
        Mat3x2 m;
        float e[6];
    } cases[] = {
        {"Identity", Mat3x2::Identity(), {1, 0, 0, 1, 0, 0}},
        {"Translate", Mat3x2::Translate(2.5, -3), {1, 0, 0, 1, 2.5f, -3}},
        {"Scale uniform", Mat3x2::Scale(3), {3, 0, 0, 3, 0, 0}},
        {"Scale about centre", Mat3x2::Scale(2, Float2(10, 10)), {2, 0, 0, 2, -10, -10}},
        {"Scale xy about centre", Mat3x2::Scale(2, 0.5, Float2(4, 8)), {2, 0, 0, 0.5f, -4, 4}},
        {"Scale vector about centre", Mat3x2::Scale(Float2(-1, 3), Float2(1, 2)), {-1, 0, 0, 3, 2, -4}},
        {"Rotate 0 about centre", Mat3x2::Rotate(0, Float2(5, 7)), {1, 0, -0.0f, 1, 0, 0}},
        {"ShearX", Mat3x2::ShearX(1.5), {1, 0, -1.5f, 1, 0, 0}},
        {"ShearY", Mat3x2::ShearY(1.5), {1, 1.5f, 0, 1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectEntries(c.m, c.e);
    }
}

// A quarter turn takes (1, 0) to (0, 1), which looks clockwise when y points down.
TEST(Mat3x2Builders, RotateTurnsClockwiseAboutItsCentre) {
    const Float2 p = Mat3x2::Rotate(kPi / 2).transform(Float2(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 1, 1e-6);

    const Mat3x2 m = Mat3x2::Rotate(kPi / 2, Float2(10, 20));
    const Float2 fixed = m.transform(Float2(10, 20));
    EXPECT_NEAR(fixed.x, 10, 1e-5);
    EXPECT_NEAR(fixed.y, 20, 1e-5);
    const Float2 moved = m.transform(Float2(11, 20));
    EXPECT_NEAR(moved.x, 10, 1e-5);
    EXPECT_NEAR(moved.y, 21, 1e-5);
    // Entries in single precision: c, s, -s, c, cx - cx c + cy s, cy - cx s - cy c.
    const float s = std::sin(static_cast<float>(kPi / 2));
    const float c = std::cos(static_cast<float>(kPi / 2));
    // The float cosine of kPi / 2 is not exactly 0, so the expected entries are computed rather
    // than written as round numbers. The exact comparison depends on keeping this order of
    // operations.
    ExpectEntries(m, {c, s, -s, c, 10.0f - 10.0f * c + 20.0f * s, 20.0f - 10.0f * s - 20.0f * c});
}

TEST(Mat3x2Builders, ScaleAboutCentreKeepsTheCentreFixed) {
    const Mat3x2 m = Mat3x2::Scale(2, Float2(10, 10));
    EXPECT_EQ(m.transform(Float2(10, 10)), Float2(10, 10));
    EXPECT_EQ(m.transform(Float2(11, 10)), Float2(12, 10));
}

// The order shows in the numbers: moving and then doubling gives (1 + 10) * 2 = 22, doubling and
// then moving gives 1 * 2 + 10 = 12.
TEST(Mat3x2Product, LeftOperandAppliesFirst) {
    EXPECT_EQ(Mat3x2::Identity().translated(10, 0).scaled(2).transform(Float2(0, 0)), Float2(20, 0));
    EXPECT_EQ((Mat3x2::Translate(10, 0) * Mat3x2::Scale(2)).transform(Point(1, 1)), Float2(22, 2));
    EXPECT_EQ((Mat3x2::Scale(2) * Mat3x2::Translate(10, 0)).transform(Point(1, 1)), Float2(12, 2));
    Mat3x2 m;
    m.setProduct(Mat3x2::ShearY(1), Mat3x2::Translate(0, 5));
    EXPECT_EQ(m, Mat3x2(1, 1, 0, 1, 0, 5));
    EXPECT_EQ(Mat3x2::Identity().shearedX(2), Mat3x2::ShearX(2));
}

// ShearX subtracts y from x, while ShearY adds x to y.
TEST(Mat3x2Transform, ShearsInOppositeSenses) {
    EXPECT_EQ(Mat3x2::ShearX(1).transform(Float2(0, 1)), Float2(-1, 1));
    EXPECT_EQ(Mat3x2::ShearY(1).transform(Float2(1, 0)), Float2(1, 1));
}

TEST(Mat3x2Transform, Vec2KeepsDoublePrecision) {
    // Passing through Float2 would round 0.1 to the nearest float and fail this exact comparison.
    const Vec2 p = Mat3x2::Identity().transform(Vec2(0.1, 1e-12));
    EXPECT_EQ(p, Vec2(0.1, 1e-12));
    // The entries themselves stay float: 0.1 becomes the nearest float before use.
    EXPECT_EQ(Mat3x2::Translate(0.1, 0).transform(Vec2(0, 0)).x, static_cast<double>(0.1f));
}

TEST(Mat3x2Inverse, UndoesTheTransformAndDoesNotFailWhenSingular) {
    const Mat3x2 m = Mat3x2::Rotate(0.3, Float2(4, 5)).scaled(2, 3).translated(7, -1);
    // The determinant is 2 * 3 from the scaling alone, since rotation and translation do not
    // change area.
    EXPECT_NEAR(m.determinant(), 6, 1e-5);
    const Float2 back = m.inversed().transform(m.transform(Float2(3, 9)));
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, 9, 1e-4);

    // Inverting a zero scale neither throws nor reports an error; it yields infinities or NaNs, so
    // callers must check the determinant or the result themselves.
    const Mat3x2 singular = Mat3x2::Scale(0).inversed();
    EXPECT_FALSE(std::isfinite(singular._11));
    EXPECT_FALSE(std::isfinite(singular._22));
}

} // namespace mat3x2_test
} // namespace hvn
