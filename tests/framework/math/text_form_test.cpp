/*
 * Checks the exact text that Formatter appends to a FormatData for the math value types. Text()
 * gives each value a fresh FormatData with a chosen number of decimal places and returns the
 * collected string, so those expectations cannot affect one another. The last test instead formats
 * twice into one FormatData, because the output must be added to the text already there. Strings
 * are compared whole, so brackets and spaces count as much as digits.
 */
#include <gtest/gtest.h>

#include <limits>

#include "framework/core/text/format_data.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/math/circular.hpp"
#include "framework/math/ellipse.hpp"
#include "framework/math/hsv.hpp"
#include "framework/math/line_string.hpp"
#include "framework/math/quad.hpp"
#include "framework/math/round_rect.hpp"
#include "framework/math/triangle.hpp"

namespace hvn {
namespace text_form_test {

template <class T>
String Text(const T& value, int32 decimalPlaces = 5) {
    FormatData data;
    // Set on every call, so the expected strings do not depend on the default that FormatData
    // starts with.
    data.setDecimalPlaces(decimalPlaces);
    Formatter(data, value);
    return data.text;
}

constexpr int32 kMin = std::numeric_limits<int32>::min();

TEST(MathTextForm, IntegerTypesInDecimal) {
    EXPECT_EQ(Text(Point(3, 4)), U"(3, 4)");
    EXPECT_EQ(Text(Point(-7, 0)), U"(-7, 0)");
    EXPECT_EQ(Text(Rect(1, 2, 3, 4)), U"(1, 2, 3, 4)");
    EXPECT_EQ(Text(Rect(kMin, kMin, kMin, kMin)), U"(-2147483648, -2147483648, -2147483648, -2147483648)");
    EXPECT_EQ(Text(Color(255, 128, 0)), U"(255, 128, 0, 255)");
}

TEST(MathTextForm, FloatingTypesWithDecimalPlaces) {
    EXPECT_EQ(Text(Vec2(1.5, -2)), U"(1.5, -2)");
    EXPECT_EQ(Text(Float2(0.1f, 3)), U"(0.1, 3)"); // widened to double, then 5 places
    // At five places -0.000001 rounds to zero, and it must print without a minus sign.
    EXPECT_EQ(Text(Vec3(1.0 / 3, -0.000001, 2)), U"(0.33333, 0, 2)");
    // 4.125 is exact in binary, so this is a true tie: it goes up to 4.13, where rounding to even
    // would give 4.12.
    EXPECT_EQ(Text(Vec4(1, 2, 3, 4.125), 2), U"(1, 2, 3, 4.13)");
    EXPECT_EQ(Text(ColorF(1, 0.5, 0.25, 1)), U"(1, 0.5, 0.25, 1)");
    EXPECT_EQ(Text(HSV(240, 1, 0.5)), U"(240, 1, 0.5, 1)");
    EXPECT_EQ(Text(RectF(0.5, 1, 2, 3.14159265), 3), U"(0.5, 1, 2, 3.142)");
    EXPECT_EQ(Text(OffsetCircular(Vec2(1, 2), 3, 0.5)), U"(1, 2, 3, 0.5)");
}

TEST(MathTextForm, Shapes) {
    EXPECT_EQ(Text(Line(1, 2, 3, 4)), U"((1, 2), (3, 4))");
    EXPECT_EQ(Text(Line(0.125, 0, 1, 1), 2), U"((0.13, 0), (1, 1))");
    EXPECT_EQ(Text(Circle(1, 2.5, 3)), U"(1, 2.5, 3)");
    EXPECT_EQ(Text(Ellipse(1, 2, 3, 4.25), 1), U"(1, 2, 3, 4.3)");
    EXPECT_EQ(Text(Triangle(0, 0, 4, 0, 0, -3)), U"((0, 0), (4, 0), (0, -3))");
    EXPECT_EQ(Text(Quad(0, 0, 1, 0, 1, 1, 0, 1.5)), U"((0, 0), (1, 0), (1, 1), (0, 1.5))");
    EXPECT_EQ(Text(RoundRect(1, 2, 3, 4, 1.0 / 3), 3), U"(1, 2, 3, 4, 0.333)");
}

TEST(MathTextForm, LineStringPointsAlwaysWithFiveDecimalPlaces) {
    // The 2 passed here has no effect on the points: 0.12 would be printed if it did.
    EXPECT_EQ(Text(LineString({{0.123456789, 1}}), 2), U"((0.12346, 1))");
    EXPECT_EQ(Text(LineString({{1, 2}, {-3, 4}})), U"((1, 2), (-3, 4))");
    EXPECT_EQ(Text(LineString()), U"()");
}

TEST(MathTextForm, MatrixRowsJoinedWithoutSpace) {
    // Inside a row the separator is a comma and a space, between rows a bare comma.
    EXPECT_EQ(Text(Mat3x2::Identity()), U"((1, 0),(0, 1),(0, 0))");
    EXPECT_EQ(Text(Mat3x2(1.5f, 2, 3, 4, -5, 0.25f), 1), U"((1.5, 2),(3, 4),(-5, 0.3))");
}

TEST(MathTextForm, AppendsToExistingText) {
    FormatData data;
    data.text = U"p=";
    Formatter(data, Point(1, 2));
    Formatter(data, Vec2(3, 4));
    EXPECT_EQ(data.text, U"p=(1, 2)(3, 4)");
}

} // namespace text_form_test
} // namespace hvn
