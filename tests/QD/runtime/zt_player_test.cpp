// The player ship in play: movement and its clamp, weapon firing with delays, repeats and limits,
// weapon selection, gauges and their effects, items, bombs and death.
#include "QD/runtime/zt_player.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "QD/qd_player.hpp"
#include "game_fixture.hpp"

namespace {

constexpr std::uint32_t kUp = 1u << 16;
constexpr std::uint32_t kDown = 1u << 17;
constexpr std::uint32_t kLeft = 1u << 18;
constexpr std::uint32_t kRight = 1u << 19;
// Buttons of the test ship: fire 1, sub 2, bomb 3, slow 4, switch main 5, power up 6 (button 7
// is the project's pause button).
constexpr std::uint32_t kFire = 1u << 0;
constexpr std::uint32_t kBomb = 1u << 2;
constexpr std::uint32_t kSwitchMain = 1u << 4;
constexpr std::uint32_t kPowerUp = 1u << 5;

class PlayerTest : public GameTest {
protected:
    PlayerTest() {
        ship = AddCharacter(ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE | ZT_ATTR_PLAYER_CONTROL);
        ship->role = QD_OBJKIND_PLAYER;
        ship->PARAM[1] = 3; // life
        bullet = AddCharacter();
        bomb = AddCharacter();
        def = static_cast<QD_PLAYER*>(project.CreateMng(QD_KIND_PLAYER));
        def->OBJGUID = QD_MNG_REF{ship->GUID, ship};
        def->speeds[0] = {200, 400, 800};
        for (std::int32_t c = 0; c < QD_PLAYER::kDirections; ++c) {
            def->SPDRATIO[static_cast<std::size_t>(c)] = c < 5 ? 100 : 71;
            def->PATTERN[static_cast<std::size_t>(c)] = c + 1;
        }
        def->BUTTON[ZT_PLAYER::kButtonMain] = 1;
        def->BUTTON[ZT_PLAYER::kButtonSub] = 2;
        def->BUTTON[ZT_PLAYER::kButtonBomb] = 3;
        def->BUTTON[ZT_PLAYER::kButtonSlow] = 4;
        def->BUTTON[ZT_PLAYER::kButtonSelectMain] = 5;
        def->BUTTON[ZT_PLAYER::kButtonPowerUp] = 6;
        def->BOMBMUTEK = 180;
        def->DEADMUTEK = 120;
        project.players.Add(QD_MNG_REF{def->GUID, def});
        project.PLAYW = 384;
        project.PLAYH = 448;
        project.FPS = 60;
        AddStage(100000);
    }

    // A weapon of a row with its bullets; the player is built afterwards by Start.
    QD_PLAYER_WEAPON& AddWeapon(std::int32_t kind, bool skip = false) {
        auto weapon = std::make_unique<QD_PLAYER_WEAPON>();
        weapon->KIND = kind;
        weapon->SKIP = skip;
        weapon->MAXPOWER = 2;
        def->weapons.push_back(std::move(weapon));
        return *def->weapons.back();
    }
    QD_PLAYER_SHOT& AddBullet(QD_PLAYER_WEAPON& weapon, const QD_OBJECT* character, std::int32_t delay,
                              std::int32_t repeat, std::int32_t level = 0) {
        auto shot = std::make_unique<QD_PLAYER_SHOT>();
        shot->OBJGUID = QD_MNG_REF{character->GUID, const_cast<QD_OBJECT*>(character)};
        shot->DELAY = delay;
        shot->REPEAT = repeat;
        shot->LEVEL = level;
        shot->POWER = 2;
        weapon.shots.push_back(std::move(shot));
        return *weapon.shots.back();
    }
    // Starts stage play in a new game, then gives the stage (which has no layout) a 384 x 448
    // play area and spawns the ship again in it, below the visible area.
    void Start() {
        game.reset();
        game = std::make_unique<ZT_GAME>(project);
        game->host = &host;
        host.words = {};
        host.nextHeld = 0;
        Steps(1);
        ASSERT_EQ(game->lists.players.Count(), 1);
        player = game->lists.players[0];
        ASSERT_NE(player->ship, nullptr);
        game->KillObject(player->ship);
        for (ZT_OPTION_SLOT& slot : player->options) {
            game->KillObject(slot.object);
        }
        game->FreeKilled();
        game->area.right = 384;
        game->area.bottom = 448;
        player->SpawnShip();
        ASSERT_NE(player->ship, nullptr);
    }
    // The steps (counted from 0) at which n held steps made new objects of the character.
    std::vector<std::int32_t> ShotSteps(const QD_OBJECT* character, std::int32_t n, std::uint32_t held) {
        std::vector<std::int32_t> at;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t before = CountOf(character);
            Steps(1, held);
            if (CountOf(character) > before) {
                at.push_back(i);
            }
        }
        return at;
    }

    QD_OBJECT* ship = nullptr;
    QD_OBJECT* bullet = nullptr;
    QD_OBJECT* bomb = nullptr;
    QD_PLAYER* def = nullptr;
    ZT_PLAYER* player = nullptr;
};

} // namespace

TEST_F(PlayerTest, ShipSpawnsBelowTheAreaAndIsClampedInItsFirstStep) {
    Start();
    EXPECT_FLOAT_EQ(player->ship->Pos.x, 192.0f);
    EXPECT_FLOAT_EQ(player->ship->Pos.y, 1.2f * 448.0f);
    Steps(1);
    EXPECT_FLOAT_EQ(player->ship->Pos.x, 192.0f);
    EXPECT_FLOAT_EQ(player->ship->Pos.y, 440.0f) << "1.2 x 448 clamped to the bottom less 8";
    EXPECT_EQ(player->ship->Life, 3);
    EXPECT_NE(player->ship->State & ZT_STATE_SHIP, 0u);
    EXPECT_EQ(player->ship->OwnerPlayer, player);
    EXPECT_EQ(player->ship->LocalVars[7], 9000);
}

TEST_F(PlayerTest, HeldDirectionsMoveTheShipByRatioTimesSpeed) {
    Start();
    struct Case {
        std::uint32_t held;
        float dx, dy;
        std::int32_t pattern;
        std::int32_t motionAngle;
    };
    const Case cases[] = {
        {kUp, 0.0f, -4.0f, 4, 32768},
        {kUp | kDown, 0.0f, 4.0f, 1, 0},      // down wins; class 0 (standby) gives the speed
        {kLeft | kRight, 4.0f, 0.0f, 1, 0},      // right wins; the angle table gives 0
        {kUp | kLeft, -2.84f, -2.84f, 6, 24576}, // ratio 71: 71 x 400 x 0.0001
        {kDown | kRight, 2.84f, 2.84f, 9, 57344},
        {0, 0.0f, 0.0f, 1, 57344},               // the motion angle keeps the last direction
    };
    for (const Case& c : cases) {
        player->ship->Pos = {100.0f, 100.0f};
        Steps(1, c.held);
        EXPECT_FLOAT_EQ(player->ship->Pos.x, 100.0f + c.dx) << c.held;
        EXPECT_FLOAT_EQ(player->ship->Pos.y, 100.0f + c.dy) << c.held;
        EXPECT_EQ(player->ship->PatternCode, c.pattern) << c.held;
        EXPECT_EQ(player->motionAngle, c.motionAngle) << c.held;
    }
    // The speed is the integer product of ratio and level speed, times 0.0001.
    def->SPDRATIO[3] = 37;
    def->speeds[0].normal = 333;
    player->ship->Pos = {100.0f, 100.0f};
    Steps(1, kUp);
    EXPECT_FLOAT_EQ(player->ship->Pos.y, 100.0f - static_cast<float>(37 * 333) * 0.0001f);
    // Slow replaces the normal speed while its button is held.
    player->ship->Pos = {100.0f, 100.0f};
    Steps(1, kUp | (1u << 3));
    EXPECT_FLOAT_EQ(player->ship->Pos.y, 100.0f - static_cast<float>(37 * 200) * 0.0001f);
}

TEST_F(PlayerTest, ClampKeepsAnEightPixelMarginTopBeforeBottomLeftBeforeRight) {
    Start();
    player->ship->Pos = {100.0f, 9.0f};
    Steps(3, kUp);
    EXPECT_FLOAT_EQ(player->ship->Pos.y, 8.0f);
    // History B still records every step a direction is held against the edge.
    EXPECT_FLOAT_EQ(player->HistoryB(0).y, 8.0f);
    EXPECT_FLOAT_EQ(player->HistoryB(1).y, 8.0f);
    // An area narrower than both margins ends on the bottom and right limits (the player's own
    // update; the ship's object update clamps again by its own rule).
    game->area.right = 10;
    game->area.bottom = 10;
    player->held = player->pressed = 0;
    player->Update();
    EXPECT_FLOAT_EQ(player->ship->Pos.x, 2.0f);
    EXPECT_FLOAT_EQ(player->ship->Pos.y, 2.0f);
}

TEST_F(PlayerTest, ShipWithoutPlayerControlNeitherMovesNorFires) {
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    AddBullet(main, bullet, 1, 0);
    Start();
    player->ship->Attrib &= ~ZT_ATTR_PLAYER_CONTROL;
    player->ship->Pos = {100.0f, 100.0f};
    Steps(4, kUp | kFire);
    EXPECT_FLOAT_EQ(player->ship->Pos.y, 100.0f);
    EXPECT_EQ(CountOf(bullet), 0);
    EXPECT_EQ(player->motionAngle, 0);
    EXPECT_FLOAT_EQ(player->HistoryA(0).y, 100.0f) << "history A still advances";
}

TEST_F(PlayerTest, DelayAndRepeatDecideTheFiringSteps) {
    struct Case {
        std::int32_t delay, repeat;
        std::vector<std::int32_t> steps; // with the button pressed at step 0 and held
    };
    // DELAY 5 fires on the fifth step after the press: the delay counter runs 4, 3, 2, 1, 0
    // and the slot fires at 0. REPEAT r fires every r + 2 steps while held.
    const Case cases[] = {
        {1, 3, {0, 5, 10, 15}},
        {5, 3, {5, 10, 15}},
        {1, -1, {0}},
        {0, 4, {0, 6, 12}},
    };
    for (const Case& c : cases) {
        def->weapons.clear();
        QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
        AddBullet(main, bullet, c.delay, c.repeat);
        Start();
        EXPECT_EQ(ShotSteps(bullet, 16, kFire), c.steps) << "DELAY " << c.delay << " REPEAT " << c.repeat;
    }
}

TEST_F(PlayerTest, RepeatMinusOneFiresOncePerPress) {
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    AddBullet(main, bullet, 1, -1);
    Start();
    std::int32_t made = 0;
    for (std::int32_t press = 0; press < 3; ++press) {
        const std::int32_t before = CountOf(bullet);
        Steps(3, kFire);
        Steps(1);
        made += CountOf(bullet) - before;
    }
    EXPECT_EQ(made, 3);
}

TEST_F(PlayerTest, ShotLimitsCountTheLiveShots) {
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    QD_PLAYER_SHOT& b = AddBullet(main, bullet, 1, -1);
    b.SHOTMAX = 3;
    b.SHOTMIN = 2;
    Start();
    auto press = [&] {
        Steps(1, kFire);
        Steps(1);
    };
    press();
    press();
    EXPECT_EQ(player->shots[ZT_PLAYER::kMain].Count(), 2) << "1 live: 3 - 1 >= 2 fires";
    press();
    EXPECT_EQ(player->shots[ZT_PLAYER::kMain].Count(), 2) << "2 live: 3 - 2 < 2 cannot fire";
    // A shot that dies leaves the list, and the row can fire again.
    game->KillObject(player->shots[ZT_PLAYER::kMain][0]);
    Steps(1);
    EXPECT_EQ(player->shots[ZT_PLAYER::kMain].Count(), 1);
    press();
    EXPECT_EQ(player->shots[ZT_PLAYER::kMain].Count(), 2);
}

TEST_F(PlayerTest, ShotLeavesFromTheShipOffsetWithItsSpeedAndPattern) {
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    QD_PLAYER_SHOT& b = AddBullet(main, bullet, 1, 4);
    b.OFFSETX = 0;
    b.OFFSETY = -16;
    b.SPEEDX = 0;
    b.SPEEDY = -1200;
    b.PTNNO = 4;
    Start();
    const ZT_FLOAT2 at = player->ship->Pos;
    player->FireWeapon(player->ship, ZT_PLAYER::kMain, true, true, true);
    ASSERT_EQ(player->shots[ZT_PLAYER::kMain].Count(), 1);
    const ZT_OBJECT& shot = *player->shots[ZT_PLAYER::kMain][0];
    EXPECT_FLOAT_EQ(shot.Pos.x, at.x);
    EXPECT_FLOAT_EQ(shot.Pos.y, at.y - 16.0f);
    EXPECT_FLOAT_EQ(shot.Vel.y, -12.0f);
    EXPECT_EQ(shot.PatternCode, 4);
    EXPECT_EQ(shot.AttackPower, 2);
    EXPECT_EQ(shot.OwnerPlayer, player);
    EXPECT_EQ(shot.Shooter, player->ship);
    EXPECT_NEAR(shot.MoveDir, 32768, 1) << "straight up";
}

TEST_F(PlayerTest, SelectionWithSkipPassesLevelZeroSkipWeaponsAndWraps) {
    AddWeapon(ZT_PLAYER::kMain);
    AddWeapon(ZT_PLAYER::kMain, true);
    AddWeapon(ZT_PLAYER::kMain, true);
    AddWeapon(ZT_PLAYER::kMain);
    Start();
    const ZT_WEAPON_ROW& row = player->rows[ZT_PLAYER::kMain];
    ASSERT_EQ(row.count, 4);
    Steps(1, kSwitchMain);
    EXPECT_EQ(row.selected, 3);
    Steps(1);
    Steps(1, kSwitchMain);
    EXPECT_EQ(row.selected, 0) << "past the last weapon wraps to the first";
    // Without skipping, or once its level is above 0, a SKIP weapon is selected.
    EXPECT_EQ(player->SelectWeapon(ZT_PLAYER::kMain, 1, false), 1);
    player->rows[ZT_PLAYER::kMain].levels[2] = 1;
    EXPECT_EQ(player->SelectWeapon(ZT_PLAYER::kMain, 1, true), 2);
    EXPECT_EQ(player->SelectWeapon(ZT_PLAYER::kBomb, 3, true), 0) << "an empty row selects nothing";
}

TEST_F(PlayerTest, GaugeRequirementGatesALevel) {
    def->gauges[0].ENABLED = true;
    def->gauges[0].MAX = 100;
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    QD_PLAYER_SHOT& b = AddBullet(main, bullet, 1, -1);
    b.GAUGE = 20;
    b.GAUGESEL = 1;
    Start();
    player->AddGauge(0, 19);
    EXPECT_EQ(player->FireWeapon(player->ship, ZT_PLAYER::kMain, false, true, true), 0);
    player->AddGauge(0, 1);
    EXPECT_NE(player->FireWeapon(player->ship, ZT_PLAYER::kMain, false, true, true), 0);
}

TEST_F(PlayerTest, GaugeMaximumEffectsRunOnceUnlessEnabledMax) {
    for (const bool again : {false, true}) {
        QD_PLAYER_GAUGE& gauge = def->gauges[0];
        gauge = QD_PLAYER_GAUGE{};
        gauge.ENABLED = true;
        gauge.MAX = 100;
        gauge.EFFECT[1] = true; // bomb + 1
        gauge.ENABLEDMAX = again;
        Start();
        player->bombs = 0;
        player->AddGauge(0, 95);
        player->AddGauge(0, 10);
        EXPECT_EQ(player->Gauge(0), 100);
        EXPECT_EQ(player->bombs, 1);
        player->AddGauge(0, 10);
        EXPECT_EQ(player->bombs, again ? 2 : 1) << "ENABLEDMAX " << again;
    }
}

TEST_F(PlayerTest, ClearAndBombTogetherGiveOneBombAndAnEmptyGauge) {
    QD_PLAYER_GAUGE& gauge = def->gauges[0];
    gauge.ENABLED = true;
    gauge.MAX = 100;
    gauge.EFFECT[0] = true;
    gauge.EFFECT[1] = true;
    gauge.MINEFFECT[2] = true; // combo + 1 at zero, only with ENABLEDMIN from an empty gauge
    Start();
    player->bombs = 0;
    player->AddGauge(0, 100);
    EXPECT_EQ(player->bombs, 1);
    EXPECT_EQ(player->Gauge(0), 0);
    EXPECT_EQ(player->combo, 0) << "the clear is an effect, not a change to zero";
    player->AddGauge(0, 10);
    EXPECT_EQ(player->Gauge(0), 10) << "the next gain starts from 0";
    player->AddGauge(0, -15);
    EXPECT_EQ(player->Gauge(0), 0);
    EXPECT_EQ(player->combo, 1);
    player->AddGauge(0, -5);
    EXPECT_EQ(player->combo, 1) << "already at zero without ENABLEDMIN";
}

TEST_F(PlayerTest, BombFiresOnceWhileItsObjectLives) {
    QD_PLAYER_WEAPON& weapon = AddWeapon(ZT_PLAYER::kBomb);
    AddBullet(weapon, bomb, 1, -1);
    Start();
    player->bombs = 3;
    Steps(1, kBomb);
    EXPECT_EQ(player->bombs, 2);
    EXPECT_EQ(player->ship->Invincible, 179) << "BOMBMUTEK, counted once by the ship's own update";
    EXPECT_EQ(CountOf(bomb), 1);
    Steps(1);
    Steps(1, kBomb);
    EXPECT_EQ(player->bombs, 2) << "the first bomb's object is alive";
    game->KillObject(game->FindSerial(player->bombSerial));
    Steps(1);
    Steps(1, kBomb);
    EXPECT_EQ(player->bombs, 1);
}

TEST_F(PlayerTest, DeathKeepsTheShipRefillsItAndCountsDownRemains) {
    QD_PLAYER_GAUGE& gauge = def->gauges[0];
    gauge.ENABLED = true;
    gauge.MAX = 100;
    gauge.INCREMENT[5] = -30;
    Start();
    player->remains = 1;
    player->combo = 4;
    player->AddGauge(0, 50);
    ZT_OBJECT* s = player->ship;
    s->Life = 0;
    s->State |= ZT_STATE_DESTROYED;
    s->Attrib &= ~ZT_ATTR_DEFENCE; // as the hit that destroyed it leaves it
    player->OnDeath();
    EXPECT_EQ(player->ship, s);
    EXPECT_EQ(s->Life, 3);
    EXPECT_EQ(s->Invincible, 120);
    EXPECT_EQ(s->State & ZT_STATE_DESTROYED, 0u);
    EXPECT_EQ(s->Attrib & ZT_ATTR_DEFENCE, 0u) << "only the ship's scripts make it hittable again";
    EXPECT_EQ(player->remains, 0);
    EXPECT_EQ(player->combo, 0);
    EXPECT_EQ(player->Gauge(0), 20);
    EXPECT_FALSE(game->continueScreen.showing);
    player->OnDeath();
    EXPECT_TRUE(game->continueScreen.showing) << "no remains left";
    EXPECT_EQ(game->continueScreen.counter, 60);
}

TEST_F(PlayerTest, PickedUpItemsStopAfterTheCountersUnderPowdis) {
    AddWeapon(ZT_PLAYER::kMain);
    AddWeapon(ZT_PLAYER::kMain);
    def->POWDIS = true;
    Start();
    ZT_ITEM_BLOCK block;
    block.enabled[0] = true;
    block.param[0] = 500;
    block.enabled[9] = true;
    block.param[9] = 1;
    player->ApplyItem(block, 0, true);
    EXPECT_EQ(player->score, 500);
    EXPECT_EQ(player->rows[ZT_PLAYER::kMain].selected, 0);
    player->ApplyItem(block, 0, false);
    EXPECT_EQ(player->score, 1000);
    EXPECT_EQ(player->rows[ZT_PLAYER::kMain].selected, 1);
    block.param[0] = -5000;
    player->ApplyItem(block, 0, false);
    EXPECT_EQ(player->score, 0) << "not below 0";
}

TEST_F(PlayerTest, WeaponLevelsByPowerUpType) {
    QD_PLAYER_WEAPON& first = AddWeapon(ZT_PLAYER::kMain);
    AddBullet(first, bullet, 1, -1, 0);
    QD_PLAYER_WEAPON& second = AddWeapon(ZT_PLAYER::kMain, true);
    AddBullet(second, bullet, 1, -1, 1);
    AddBullet(second, bullet, 1, -1, 1);
    QD_PLAYER_WEAPON& sub = AddWeapon(ZT_PLAYER::kSub);
    sub.MAXPOWER = 1;
    def->POWERUPTYPE = 1;
    Start();
    ZT_WEAPON_ROW& row = player->rows[ZT_PLAYER::kMain];
    row.levels[1] = 1;
    player->SelectWeapon(ZT_PLAYER::kMain, 1, false);
    EXPECT_EQ(player->Slots(ZT_PLAYER::kMain).Count(), 2) << "the shots of the selected level";
    player->ChangeWeaponLevels(-1, 1);
    EXPECT_EQ(row.levels[1], 0);
    EXPECT_EQ(row.selected, 0) << "a SKIP weapon at level 0 gives way to weapon 0";
    EXPECT_EQ(player->rows[ZT_PLAYER::kSub].levels[0], 0) << "the mask names the main row only";
    // All together: every weapon of rows 0 to 3, each within its MAXPOWER.
    def->POWERUPTYPE = 0;
    player->ChangeWeaponLevels(5, 1);
    EXPECT_EQ(row.levels[0], 2);
    EXPECT_EQ(row.levels[1], 2);
    EXPECT_EQ(player->rows[ZT_PLAYER::kSub].levels[0], 1);
}

// Power-up type 0 raises every weapon at once. Items that find every level already where their
// change would leave it walk no weapon, and the levels, the selection and whether a power-up can
// be taken come out as a walk gives them; a level written since is walked again.
TEST_F(PlayerTest, ItemsThatChangeNoWeaponLevelWalkNoWeapon) {
    constexpr std::int32_t kWeapons = 2000;
    for (std::int32_t i = 0; i < kWeapons; ++i) {
        AddWeapon(ZT_PLAYER::kMain).MAXPOWER = i == 7 ? -1 : 2;
    }
    def->POWERUPTYPE = 0;
    Start();
    ZT_WEAPON_ROW& row = player->rows[ZT_PLAYER::kMain];
    auto levels = [&](std::int32_t expected) {
        std::int32_t n = 0;
        for (std::int32_t w = 0; w < row.count; ++w) {
            n += row.levels[w] == (w == 7 ? 0 : expected) ? 1 : 0;
        }
        return n;
    };
    ZT_ITEM_BLOCK up;
    up.enabled[7] = true;
    up.param[7] = 1;
    ZT_ITEM_BLOCK down = up;
    down.param[7] = -1;
    ZT_ITEM_BLOCK still = up;
    still.param[7] = 0;
    struct Case {
        const char* what;
        const ZT_ITEM_BLOCK& block;
        std::int32_t pickups;
        std::int32_t level;   // every weapon's after them (weapon 7's MAXPOWER is -1: always 0)
        std::int32_t walks;   // of the row's weapons, at most
        bool canTakeUp;       // whether a rise by 1 would change something
    };
    const Case cases[] = {
        {"rises to the top, then rest", up, 100, 2, 2, false},
        {"a change by 0 within range", still, 100, 2, 0, false},
        {"falls to 0, then rest", down, 100, 0, 2, true},
        {"rises again", up, 100, 2, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t before = game->search.visits;
        for (std::int32_t n = 0; n < c.pickups; ++n) {
            player->ApplyItem(c.block, 0, true);
        }
        EXPECT_LE(game->search.visits - before, std::int64_t{c.walks} * kWeapons);
        EXPECT_EQ(levels(c.level), kWeapons);
        EXPECT_EQ(row.level, c.level);
        EXPECT_EQ(player->CanApplyItem(up), c.canTakeUp);
    }
    // A level written by a script is walked again at the next item.
    row.SetLevel(3, 0);
    EXPECT_TRUE(player->CanApplyItem(up));
    player->ApplyItem(up, 0, true);
    EXPECT_EQ(row.levels[3], 1);
    player->ApplyItem(up, 0, true);
    EXPECT_EQ(levels(2), kWeapons);
    EXPECT_FALSE(player->CanApplyItem(up));
}

// A script may select a weapon or set its level in every cell: a selection reads the weapon's
// bullets once, and its shot slots are made when next used, not at each selection. What the row
// then holds is what a selection made from scratch gives.
TEST_F(PlayerTest, SelectingAgainDoesNotWalkTheWeaponsBullets) {
    constexpr std::int32_t kBullets = 4000;
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    for (std::int32_t i = 0; i < kBullets; ++i) {
        QD_PLAYER_SHOT& b = AddBullet(main, bullet, 1, 0, i % 4);
        b.GAUGE = 10 + i % 4;
        b.GAUGESEL = i % 3;
    }
    Start();
    ZT_WEAPON_ROW& row = player->rows[ZT_PLAYER::kMain];
    const std::int64_t before = game->search.visits;
    for (std::int32_t n = 0; n < 1000; ++n) {
        row.levels[0] = n % 4;
        player->SelectWeapon(ZT_PLAYER::kMain, 0, false);
    }
    EXPECT_LE(game->search.visits - before, kBullets);
    EXPECT_EQ(row.level, 3);
    EXPECT_EQ(row.thresholds, (std::array<std::int32_t, ZT_WEAPON_ROW::kLevels>{10, 11, 12, 13, 0, 0, 0, 0}));
    EXPECT_EQ(row.gaugeSelect, (kBullets - 1) % 3) << "the last bullet of the level's";
    ASSERT_EQ(player->Slots(ZT_PLAYER::kMain).Count(), kBullets / 4);
    EXPECT_EQ(player->Slots(ZT_PLAYER::kMain)[0].bullet, main.shots[3].get());
}

TEST_F(PlayerTest, PowerUpButtonBuysOnlyWhatWouldChange) {
    auto pow = std::make_unique<QD_PLAYER_POW>();
    pow->ITEM_ENABLED[8] = true; // speed up
    pow->ITEM_PARAM[8] = 1;
    def->pows.push_back(std::move(pow));
    def->MAXSPEED = 1;
    def->speeds[1] = {200, 400, 800};
    Start();
    player->powerUpCursor = 0;
    Steps(1, kPowerUp);
    EXPECT_EQ(player->speedLevel, 1);
    EXPECT_EQ(player->powerUpCursor, -1);
    Steps(1);
    player->powerUpCursor = 0;
    Steps(1, kPowerUp);
    EXPECT_EQ(player->speedLevel, 1);
    EXPECT_EQ(player->powerUpCursor, 0) << "already at MAXSPEED: nothing bought";
}

TEST_F(PlayerTest, SwingSweepsThereAndBack) {
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    QD_PLAYER_SHOT& b = AddBullet(main, bullet, 1, 0);
    b.SWING = 2;
    b.SWINGS = -30;
    b.SWINGE = 30;
    b.SWINGTIME = 60;
    b.SPEEDY = -100;
    Start();
    player->FireWeapon(player->ship, ZT_PLAYER::kMain, false, true, true);
    ZT_SHOT_SLOT& slot = player->rows[ZT_PLAYER::kMain].slots[0];
    constexpr float kThirty = 30.0f * 0.017453292f;
    EXPECT_FLOAT_EQ(slot.swingAngle, -kThirty);
    for (std::int32_t i = 0; i < 30; ++i) {
        player->AdvanceSwings();
    }
    EXPECT_NEAR(slot.swingAngle, kThirty, 1e-4);
    for (std::int32_t i = 0; i < 40; ++i) {
        player->AdvanceSwings();
    }
    EXPECT_NEAR(slot.swingAngle, -kThirty, 1e-4) << "a round trip stays at its start";
}

TEST_F(PlayerTest, HoldingFireLongerThanBtnpressSwitchesToTheSubWeapon) {
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    AddBullet(main, bullet, 1, 0);
    QD_PLAYER_WEAPON& sub = AddWeapon(ZT_PLAYER::kSub);
    AddBullet(sub, bomb, 1, 0);
    def->BTNPRESS = 3;
    Start();
    Steps(1); // a spawn clears the hold counter; a step without the button sets it to 3
    EXPECT_EQ(ShotSteps(bullet, 6, kFire), (std::vector<std::int32_t>{0})) << "the counter is 0 on the third step";
    EXPECT_GT(CountOf(bomb), 0) << "from then on the fire button fires the sub weapon";
    // Without a hold limit the main weapon fires whenever the button is held.
    def->BTNPRESS = 0;
    Start();
    EXPECT_EQ(ShotSteps(bullet, 6, kFire), (std::vector<std::int32_t>{0, 2, 4}));
}

TEST_F(PlayerTest, SpeedLevelsStopAtTheEndsOrLoop) {
    constexpr std::uint32_t kSpeedUp = 1u << 10;
    constexpr std::uint32_t kSpeedDown = 1u << 11;
    def->BUTTON[ZT_PLAYER::kButtonSpeedUp] = 11;
    def->BUTTON[ZT_PLAYER::kButtonSpeedDown] = 12;
    def->MAXSPEED = 3;
    for (const bool loop : {false, true}) {
        def->SPEEDLOOP = loop;
        Start();
        Steps(1, kSpeedDown);
        EXPECT_EQ(player->speedLevel, loop ? 3 : 0);
        player->speedLevel = 3;
        Steps(1);
        Steps(1, kSpeedUp);
        EXPECT_EQ(player->speedLevel, loop ? 0 : 3);
    }
}

TEST_F(PlayerTest, OptionsFireByTheirCommonSetting) {
    constexpr std::uint32_t kOptionFire = 1u << 9;
    QD_OBJECT* optionCharacter = AddCharacter();
    def->MAXOPTION = 3;
    def->INITOPTION = 2;
    for (std::size_t k = 0; k < 3; ++k) {
        def->options[k].OBJECTGUID0 = QD_MNG_REF{optionCharacter->GUID, optionCharacter};
        def->options[k].COMMON = k == 0;
    }
    def->BUTTON[ZT_PLAYER::kButtonOptionWeapon] = 10;
    QD_PLAYER_WEAPON& main = AddWeapon(ZT_PLAYER::kMain);
    AddBullet(main, bullet, 1, -1);
    QD_PLAYER_WEAPON& optionWeapon = AddWeapon(ZT_PLAYER::kOptionWeapon);
    AddBullet(optionWeapon, bomb, 1, -1);
    Start();
    ASSERT_EQ(CountOf(optionCharacter), 3);
    EXPECT_NE(player->options[2].object->State & ZT_STATE_SUSPENDED, 0u) << "beyond INITOPTION: disabled";
    Steps(1, kFire);
    EXPECT_EQ(CountOf(bullet), 2) << "the ship and the enabled COMMON option";
    EXPECT_EQ(player->options[0].shots[ZT_PLAYER::kMain].Count(), 1);
    Steps(1);
    Steps(1, kOptionFire);
    EXPECT_EQ(CountOf(bomb), 1) << "only the enabled option without COMMON, never the ship";
    EXPECT_EQ(player->options[1].shots[ZT_PLAYER::kOptionWeapon].Count(), 1);
    // An item enables the third option; the option weapon then fires from both.
    ZT_ITEM_BLOCK block;
    block.enabled[12] = true;
    block.param[12] = 5;
    player->ApplyItem(block, 0, true);
    EXPECT_TRUE(player->options[2].enabled);
    Steps(1);
    Steps(1, kOptionFire);
    EXPECT_EQ(CountOf(bomb), 3);
    // Disabling never goes below INITOPTION.
    block.param[12] = -5;
    player->ApplyItem(block, 0, true);
    EXPECT_FALSE(player->options[2].enabled);
    EXPECT_TRUE(player->options[1].enabled);
    // -INT_MIN wraps to INT_MIN: no repetition, nothing disabled.
    block.param[12] = 1;
    player->ApplyItem(block, 0, true);
    block.param[12] = INT32_MIN;
    player->ApplyItem(block, 0, true);
    EXPECT_TRUE(player->options[2].enabled);
}

TEST_F(PlayerTest, ItemSumsWrapAt32BitsBeforeTheirLimits) {
    // Each counter adds in 32 bits, as on the platform, and only then is held to its limits: a sum
    // past INT_MAX wraps negative and reads as 0 (or the negative value where no floor applies).
    def->MAXPOWER = INT32_MAX;
    def->MAXSPEED = 3;
    for (std::int32_t k = 0; k < 3; ++k) {
        def->pows.push_back(std::make_unique<QD_PLAYER_POW>());
    }
    def->gauges[0].ENABLED = true;
    def->gauges[0].MAX = INT32_MAX;
    struct Case {
        const char* what;
        std::int32_t effect;
        std::int32_t ZT_PLAYER::*counter; // null: the ship's life
        std::int32_t start, param, expected;
    };
    const Case cases[] = {
        {"score, to the edge", 0, &ZT_PLAYER::score, INT32_MAX - 1, 1, INT32_MAX},
        {"score, past it", 0, &ZT_PLAYER::score, INT32_MAX, 1, 0},
        {"score, INT_MIN", 0, &ZT_PLAYER::score, 0, INT32_MIN, 0},
        {"remains", 1, &ZT_PLAYER::remains, INT32_MAX, INT32_MAX, 0},
        {"bombs", 3, &ZT_PLAYER::bombs, 2, INT32_MAX, 0},
        {"money", 5, &ZT_PLAYER::money, INT32_MAX, 2, 0},
        {"money, back from the edge", 5, &ZT_PLAYER::money, INT32_MAX, -1, INT32_MAX - 1},
        {"base XP", 6, &ZT_PLAYER::baseXp, INT32_MAX - 1, 2, INT32_MIN},
        {"speed level", 8, &ZT_PLAYER::speedLevel, 1, INT32_MAX, 0},
        {"speed level, in range", 8, &ZT_PLAYER::speedLevel, 1, 1, 2},
        {"power-up cursor", 14, &ZT_PLAYER::powerUpCursor, INT32_MAX, 1, -2}, // INT_MIN % 3
        {"life", 2, nullptr, 3, INT32_MAX, INT32_MIN + 2},
        {"life, to its maximum", 2, nullptr, 1, 5, 3},
    };
    Start();
    for (const Case& c : cases) {
        std::int32_t& value = c.counter != nullptr ? player->*c.counter : player->ship->Life;
        value = c.start;
        ZT_ITEM_BLOCK block;
        block.enabled[static_cast<std::size_t>(c.effect)] = true;
        block.param[static_cast<std::size_t>(c.effect)] = c.param;
        player->ApplyItem(block, 0, false);
        EXPECT_EQ(value, c.expected) << c.what << ": " << c.start << " + " << c.param;
    }
    // The gauge: INT_MAX, then one more wraps negative and is held at 0.
    struct GaugeCase {
        std::int32_t delta, expected;
    };
    for (const GaugeCase& g : {GaugeCase{INT32_MAX, INT32_MAX}, GaugeCase{1, 0}, GaugeCase{INT32_MIN, 0}}) {
        player->AddGauge(0, g.delta);
        EXPECT_EQ(player->Gauge(0), g.expected) << g.delta;
    }
}
