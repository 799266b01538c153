// Option steering: placements, switching, rotation, direction rules and shot turning.
#include "QD/runtime/zt_option_slot.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "QD/qd_player.hpp"
#include "QD/runtime/zt_player.hpp"
#include "runtime_fixture.hpp"

namespace {

// The definition stores buttons as numbers counted from 1, while pressed and held are bit masks,
// so button n is bit n - 1. Change a number and its mask below together.
constexpr std::int32_t kSwitchButton = 3;  // bit 2
constexpr std::int32_t kReverseButton = 5; // bit 4
constexpr std::uint32_t kSwitchBit = 1u << 2;
constexpr std::uint32_t kReverseBit = 1u << 4;

// Tests set fields of option and call Steer or TurnShot directly, with no game step between.
// Placement, offset, phase and angle therefore carry over from one call to the next.
class ZtOptionSlot : public RuntimeTest {
protected:
    ZtOptionSlot() {
        playerDef.OBJGUID = QD_MNG_REF{1, &Character()};
        playerDef.BUTTON[ZT_PLAYER::kButtonSwitch] = kSwitchButton;
        playerDef.BUTTON[ZT_PLAYER::kButtonReverse] = kReverseButton;
        project.players.Add(QD_MNG_REF{9, &playerDef});
        player = game->CreatePlayer(0);
        player->ship = Spawn(Character(), 100, 200);
        player->ship->World.Pos = player->ship->Pos;
        player->ship->World.Zoom = ZT_kZoomOne;
        // Entries never pushed read -9999, as the tracking test shows, so both histories start
        // with some real ship positions.
        for (int i = 0; i < 4; ++i) {
            player->PushHistoryA(player->ship->Pos);
            player->PushHistoryB(player->ship->Pos);
        }
        // The slot points at the fixture's own option, so a field changed in mid-test applies from
        // the next Steer.
        slot.def = &option;
        slot.object = Spawn(Character(), 0, 0);
        // Progress 1 means no switch is under way.
        slot.progress = 1.0f;
    }
    // The destructor body runs before members are destroyed, so the game is cleaned up while
    // playerDef and option still exist.
    ~ZtOptionSlot() override { game->Cleanup(); }

    QD_PLAYER playerDef;
    QD_PLAYER_OPTION option;
    ZT_PLAYER* player = nullptr;
    ZT_OPTION_SLOT slot;
};

} // namespace

TEST_F(ZtOptionSlot, HeldOptionSitsAtItsPlacement) {
    option.TYPE = 0;
    option.placements[0] = {32, -8, 90, 0};
    slot.Steer(*player, true);
    EXPECT_FLOAT_EQ(slot.object->Pos.x, 132);
    EXPECT_FLOAT_EQ(slot.object->Pos.y, 192);
    // The factors turn degrees into radians, then into units of 65536 per turn, so 90 gives about
    // 16384. The cast truncates, hence the same float expression here.
    EXPECT_EQ(slot.object->Angle, static_cast<std::int32_t>(90 * 0.017453292f * 10430.378f));
    // A placement index outside the four leaves everything alone.
    slot.placement = 7;
    // A position no placement would give makes an unwanted move visible.
    slot.object->Pos = {1, 1};
    slot.Steer(*player, true);
    EXPECT_FLOAT_EQ(slot.object->Pos.x, 1);
}

TEST_F(ZtOptionSlot, SwitchingOptionClosesATenthOfTheDistanceEachStep) {
    option.TYPE = 1;
    // Each step covers a tenth of what remains: 0 + 100/10 = 10, 10 + 90/10 = 19, 19 + 81/10 =
    // 27.1.
    option.TRACEDELAY = 10;
    option.placements[0] = {0, 0, 0, 0};
    option.placements[1] = {100, 0, 0, 0};
    player->pressed = kSwitchBit;
    slot.Steer(*player, true);
    EXPECT_EQ(slot.placement, 1);
    EXPECT_FLOAT_EQ(slot.optionX, 10);
    // A press left set would switch again on the next call.
    player->pressed = 0;
    slot.Steer(*player, true);
    EXPECT_FLOAT_EQ(slot.optionX, 19);
    slot.Steer(*player, true);
    EXPECT_FLOAT_EQ(slot.optionX, 27.1f);
    EXPECT_FLOAT_EQ(slot.object->Pos.x, 127.1f);
    // The reverse button steps back, wrapping over SWITCHNUM.
    option.SWITCHNUM = 3;
    player->pressed = kReverseBit;
    slot.Steer(*player, true);
    EXPECT_EQ(slot.placement, 0);
    slot.Steer(*player, true);
    EXPECT_EQ(slot.placement, 2);
}

TEST_F(ZtOptionSlot, PressbReturnsToTheFirstPlacementOnRelease) {
    option.TYPE = 1;
    option.PRESSB = true;
    option.PARAMB = true;
    // A delay of 1 covers the whole distance in one step.
    option.TRACEDELAY = 1;
    option.placements[1] = {-40, 0, 0, 0};
    player->held = kSwitchBit;
    slot.Steer(*player, true);
    EXPECT_EQ(slot.placement, 1);
    EXPECT_EQ(slot.object->ParamB, 1);
    EXPECT_FLOAT_EQ(slot.object->Pos.x, 60);
    player->held = 0;
    slot.Steer(*player, true);
    EXPECT_EQ(slot.placement, 0);
    EXPECT_EQ(slot.object->ParamB, 0);
    // placements[0] is not set in this test, so the 32 beyond the ship's 100 is the definition's
    // default offset.
    EXPECT_FLOAT_EQ(slot.object->Pos.x, 132);
}

TEST_F(ZtOptionSlot, ZeroTraceDelayCompletesTheSwitchAtOnce) {
    option.TYPE = 1;
    option.TRACEDELAY = 0;
    option.placements[1] = {50, 0, 0, 0};
    player->pressed = kSwitchBit;
    slot.Steer(*player, true);
    EXPECT_FLOAT_EQ(slot.progress, 1.0f);
    EXPECT_FLOAT_EQ(slot.optionX, 50);
}

TEST_F(ZtOptionSlot, RotatingOptionCirclesAtItsRadius) {
    option.TYPE = 3;
    option.AUTOROLL = true;
    option.placements[0] = {0, 0, 0, 9000}; // a quarter turn per 100 steps... 16384 units
    slot.radius = 40;
    for (int i = 0; i < 10; ++i) {
        slot.Steer(*player, true);
        const float dx = slot.object->Pos.x - 100;
        const float dy = slot.object->Pos.y - 200;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 40, 1e-3);
    }
    // Ten steps of 16384 make 163840; dropping two full turns of 65536 leaves 32768.
    EXPECT_EQ(slot.phase, (10 * (9000 * 65536 / 36000)) & 0xFFFF); // kept in 16 bits
    // Auto roll against the reverse button: standing still.
    player->held = kReverseBit;
    const std::int32_t phase = slot.phase;
    slot.Steer(*player, true);
    EXPECT_EQ(slot.phase, phase);
    // Not controlled: no input, the phase stays.
    player->held = 0;
    // With the button released, auto roll would resume, so only the false argument holds the
    // phase.
    slot.Steer(*player, false);
    EXPECT_EQ(slot.phase, phase);
}

TEST_F(ZtOptionSlot, TurningOptionFlipsAroundItsTarget) {
    option.TYPE = 4;
    option.DIR = 2;
    player->motionAngle = 10000;
    // The option turns 4096 per step. Starting 2048 short, it lands 2048 past the target and then
    // swings back.
    slot.object->Angle = 10000 - 2048;
    std::vector<std::int32_t> angles;
    for (int i = 0; i < 4; ++i) {
        slot.Steer(*player, true);
        angles.push_back(slot.object->Angle);
    }
    EXPECT_EQ(angles, (std::vector<std::int32_t>{10000 + 2048, 10000 - 2048, 10000 + 2048, 10000 - 2048}));
    slot.object->Angle = 10000;
    slot.Steer(*player, true);
    EXPECT_EQ(slot.object->Angle, 10000);
    option.DIR = 1; // faces the other way
    slot.Steer(*player, true);
    EXPECT_EQ(slot.object->Angle, 10000 - 4096);
}

TEST_F(ZtOptionSlot, TrackingOptionFollowsTheMovementHistory) {
    option.TYPE = 2;
    // Entry 0 is the newest, {5, 6}, so a delay of 2 reads {1, 2}.
    option.MOVEDELAY = 2;
    player->PushHistoryB({1, 2});
    player->PushHistoryB({3, 4});
    player->PushHistoryB({5, 6});
    slot.Steer(*player, true);
    EXPECT_FLOAT_EQ(slot.object->Pos.x, 1);
    EXPECT_FLOAT_EQ(slot.object->Pos.y, 2);
    option.MOVEDELAY = 100000; // past the history: its oldest entry
    slot.Steer(*player, true);
    EXPECT_FLOAT_EQ(slot.object->Pos.x, -9999);
}

TEST_F(ZtOptionSlot, ShotsTurnWithTheOption) {
    ZT_OBJECT* shot = Spawn(Character(), 100, 180, 0, -10); // straight up, 20 above the ship
    slot.object->Pos = {120, 200};
    slot.object->Angle = 0; // no turn: straight up from the option
    slot.TurnShot(*player, shot);
    EXPECT_NEAR(shot->Vel.x, 0, 1e-3);
    EXPECT_NEAR(shot->Vel.y, -10, 1e-3);
    EXPECT_NEAR(shot->Pos.x, 120, 1e-3);
    EXPECT_NEAR(shot->Pos.y, 180, 1e-3);

    // The first call moved the shot, so it is reset before the second turn.
    shot->Pos = {100, 180};
    shot->Vel = {0, -10};
    slot.object->Angle = 16384; // a quarter turn: to the right
    slot.TurnShot(*player, shot);
    EXPECT_NEAR(shot->Vel.x, 10, 1e-3);
    EXPECT_NEAR(shot->Vel.y, 0, 1e-3);
    // The offset (0, -20) from the ship becomes (20, 0), and 120 + 20 = 140.
    EXPECT_NEAR(shot->Pos.x, 140, 1e-3); // the offset turned a quarter, from the option
    EXPECT_NEAR(shot->Pos.y, 200, 1e-3);
    EXPECT_FLOAT_EQ(shot->World.Pos.x, shot->Pos.x);
    // This passes if the call simply returns.
    slot.TurnShot(*player, nullptr); // nothing to turn
}
