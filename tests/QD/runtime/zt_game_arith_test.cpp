// Arithmetic on values the game's data chooses: sums wrap and out-of-range conversions give
// INT_MIN, as on the platform the games and their replays were made on.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "QD/runtime/zt_object.hpp"
#include "runtime_fixture.hpp"

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

using ZtGameArith = RuntimeTest;

TEST_F(ZtGameArith, AChildsAngleWrapsAndAZoomOutOfRangeBecomesIntMin) {
    ZT_OBJECT* parent = Spawn(Character(), 0, 0);
    ZT_OBJECT* child = Spawn(Character(), 0, 0);
    ASSERT_NE(parent, nullptr);
    ASSERT_NE(child, nullptr);
    parent->World.Angle = 1;
    parent->World.Zoom = kMax;
    child->Angle = kMax; // a local item of the data
    child->Zoom = kMax;
    child->FollowParent(*parent);
    EXPECT_EQ(child->World.Angle, kMin);
    EXPECT_EQ(child->World.Zoom, kMin);
}

TEST_F(ZtGameArith, AFadeThatNeverReachesItsLengthWrapsItsStepAndValue) {
    ZT_FADE& fade = game->draw.fades[0];
    fade.step = kMax;
    fade.length = -1;
    fade.start = -5;
    fade.end = 255;
    game->UpdateFades();
    EXPECT_EQ(fade.step, kMin);
    // 260 x 2^31 is out of range: INT_MIN, and -5 + INT_MIN wraps.
    EXPECT_EQ(fade.value, kMax - 4);
}

} // namespace
