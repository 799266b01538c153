/*
 * Checks polar coordinates whose angle starts at straight up and grows clockwise on a y-down
 * plane, so x is r * sin(theta) and y is -r * cos(theta). Conversions run both ways, and the
 * offset form adds a centre to the same radius and angle.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "framework/math/circular.hpp"

namespace hvn {
namespace circular_test {

constexpr double kPi = std::numbers::pi;

void ExpectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-12);
    EXPECT_NEAR(actual.y, expected.y, 1e-12);
}

TEST(Circular, ZeroPointsUpAndAnglesGrowClockwise) {
    // Exact, since sin 0 and cos 0 are; the quarter turns below need a tolerance because kPi is
    // rounded.
    EXPECT_EQ(Circular(10, 0).toVec2(), Vec2(0, -10));
    ExpectNear(Circular(10, kPi / 2), Vec2(10, 0));
    ExpectNear(Circular(10, kPi), Vec2(0, 10));
    ExpectNear(Circular(2, kPi / 2) + Vec2(1, 1), Vec2(3, 1));
    ExpectNear(Circular(2, kPi / 2) - Vec2(1, 1), Vec2(1, -1));
}

TEST(Circular, FromVectorGivesAngleInHalfOpenRange) {
    // The range is (-pi, pi]. For (3, 4) the point lies below right, so theta is pi - 0.6435,
    // about 2.498.
    const struct {
        Vec2 v;
        double r, theta;
    } cases[] = {
        {{0, -10}, 10, 0},   {{10, 0}, 10, kPi / 2}, {{0, 10}, 10, kPi},
        {{-10, 0}, 10, -kPi / 2}, {{3, 4}, 5, kPi - std::atan2(3.0, 4.0)},
        {{-0.0, 10}, 10, kPi}, // atan2(-0, -10) is -pi: moved to +pi
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << ", " << c.v.y);
        const Circular p(c.v);
        EXPECT_DOUBLE_EQ(p.r, c.r);
        EXPECT_DOUBLE_EQ(p.theta, c.theta);
    }
}

TEST(Circular, NegationAndRotation) {
    // Negation is a half turn with r kept positive, and the angle stays in range: pi becomes 0,
    // not 2 pi.
    const Circular a = -Circular(5, -kPi / 2);
    EXPECT_EQ(a.r, 5);
    EXPECT_DOUBLE_EQ(a.theta, kPi / 2);
    EXPECT_DOUBLE_EQ((-Circular(5, 0)).theta, kPi);
    EXPECT_DOUBLE_EQ((-Circular(5, kPi)).theta, 0);
    Circular c(1, 3);
    c.rotate(4); // not normalised
    EXPECT_EQ(c.theta, 7);
    EXPECT_EQ(c.rotated(-1).theta, 6);
}

TEST(OffsetCircular, TargetCentreAndMoves) {
    OffsetCircular o(Vec2(100, 100), Vec2(100, 50));
    EXPECT_EQ(o.r, 50);
    EXPECT_EQ(o.theta, 0);
    // Moving the centre keeps r and theta, so the target moves along; setTarget keeps the centre
    // and recomputes both.
    o.setCenter(Vec2(0, 0));
    EXPECT_EQ(o.toVec2(), Vec2(0, -50));
    o.setTarget(30, 0);
    EXPECT_EQ(o.r, 30);
    EXPECT_DOUBLE_EQ(o.theta, kPi / 2);

    OffsetCircular m(Vec2(1, 2), 3, 0);
    m += Vec2(1, 1);
    EXPECT_EQ(m.center, Vec2(2, 3));
    m -= Vec2(2, 2);
    EXPECT_EQ(m.center, Vec2(0, 1));
    EXPECT_EQ((m + Vec2(5, 5)).center, Vec2(5, 6));
    EXPECT_EQ((m - Vec2(5, 5)).center, Vec2(-5, -4));
    EXPECT_EQ(m.movedBy(1, 1).center, Vec2(1, 2));
    // Centre (0, 1) plus radius 3 pointing down gives (0, 4).
    const Vec2 p = m.rotated(kPi);
    ExpectNear(p, Vec2(0, 4));
}

} // namespace circular_test
} // namespace hvn
