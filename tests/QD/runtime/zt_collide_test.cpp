// Hits between attackers and defenders, grazing, wall tiles and the pads' vibration.
#include <gtest/gtest.h>

#include "QD/qd_project.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_host.hpp"
#include "QD/runtime/zt_player.hpp"
#include "game_fixture.hpp"
#include "script_fixture.hpp"

namespace zt_collide_test {

constexpr std::uint32_t kBoth = ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE;

class CollideTest : public ScriptTest {
protected:
    CollideTest() {
        game->area.right = 384;
        game->area.bottom = 480;
        for (std::int32_t n : {9, 10, 11}) {
            Sheet(n, 1, 1);
            Park(n, 0, 0);
        }
    }
    // An attacker (player shot) and a defender (aerial enemy) overlapping at (100, 100).
    void Pair(std::int32_t attack, std::int32_t life, std::int32_t defence) {
        Link();
        a = game->CreateObject(&Character(kBoth, QD_OBJKIND_ATTACK_BOTH), &script);
        d = game->CreateObject(&Character(kBoth, QD_OBJKIND_ENEMY_AIR), &script);
        a->Pos = d->Pos = {100, 100};
        a->AttackPower = attack;
        d->Life = life;
        d->DefencePower = defence;
    }
    void UpdateAndCollide() {
        game->lists.attackers.Clear();
        game->lists.defenders.Clear();
        game->lists.wallObjects.Clear();
        for (ZT_OBJECT* o : std::vector<ZT_OBJECT*>(game->lists.objects.begin(), game->lists.objects.end())) {
            o->Update();
        }
        game->CheckCollisions();
    }
    bool Running(const ZT_OBJECT* o, std::int32_t task) const {
        return o->ScriptContext.Task[static_cast<std::size_t>(task)].Active != 0;
    }

    ZT_OBJECT* a = nullptr;
    ZT_OBJECT* d = nullptr;
};

TEST_F(CollideTest, DamageIsAttackLessDefenceAndTasksFollowTheOutcome) {
    struct Case {
        std::int32_t attack, life, defence, lifeAfter;
        bool destroyed;
    };
    const Case cases[] = {
        {3, 10, 5, 10, false}, // attack below defence: no damage, both tasks still start
        {8, 10, 3, 5, false},
        {20, 10, 0, 0, true},  // never below 0
        {1, 0, 0, 0, true},    // life 0 dies at its first hit
        {5, -1, 0, -1, false}, // negative life takes no damage
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attack * 1000 + c.life);
        game->Cleanup();
        Pair(c.attack, c.life, c.defence);
        UpdateAndCollide();
        EXPECT_EQ(d->Life, c.lifeAfter);
        EXPECT_TRUE(Running(a, ZT_SCRIPT::kTaskAttackHit));
        EXPECT_EQ(Running(d, ZT_SCRIPT::kTaskDestroyed), c.destroyed);
        EXPECT_EQ(Running(d, ZT_SCRIPT::kTaskDefenceHit), !c.destroyed);
        EXPECT_EQ((d->State & ZT_STATE_DESTROYED) != 0, c.destroyed);
    }
}

TEST_F(CollideTest, DestroyedDefenderIsSkippedByLaterAttackersAndDropsItsItem) {
    Pair(1, 0, 0);
    QD_OBJECT& drop = Character(0, QD_OBJKIND_ITEM);
    d->DropItem = &drop;
    ZT_OBJECT* second = game->CreateObject(&Character(kBoth, QD_OBJKIND_ATTACK_BOTH), &script);
    second->Pos = {100, 100};
    UpdateAndCollide();
    EXPECT_TRUE(Running(a, ZT_SCRIPT::kTaskAttackHit));
    EXPECT_FALSE(Running(second, ZT_SCRIPT::kTaskAttackHit));
    std::int32_t drops = 0;
    for (const ZT_OBJECT* o : game->lists.objects) {
        drops += o->Def == &drop ? 1 : 0;
    }
    EXPECT_EQ(drops, 1);
}

TEST_F(CollideTest, KillPaysScoreTimesComboToTheShootersPlayer) {
    Pair(5, 1, 0);
    auto* player = new ZT_PLAYER(game.get(), nullptr);
    game->lists.players.Add(player);
    project.PARAM[3] = 1000;
    a->OwnerPlayer = player;
    d->Score = 300;
    player->combo = 4;
    UpdateAndCollide();
    EXPECT_EQ(player->score, 1000); // 1200 clamped to the maximum score
}

TEST_F(CollideTest, GrazeCountsOnlyForTheFirstTwoPlayers) {
    Link();
    QD_OBJECT& bulletDef = Character(kBoth, QD_OBJKIND_BULLET);
    bulletDef.EFFGAUGE = 2;
    ZT_OBJECT* bullet = game->CreateObject(&bulletDef, &script);
    bullet->Pos = {200, 200};
    std::vector<ZT_PLAYER*> ps;
    for (std::int32_t i = 0; i < 3; ++i) {
        auto* p = new ZT_PLAYER(game.get(), nullptr);
        game->lists.players.Add(p);
        // The ship is near enough to graze but too far to be hit.
        p->ship = Spawn(Character(kBoth, QD_OBJKIND_PLAYER), 220, 200);
        p->ship->State |= ZT_STATE_SHIP;
        ps.push_back(p);
    }
    UpdateAndCollide();
    EXPECT_EQ(ps[0]->graze, 1);
    EXPECT_EQ(ps[1]->graze, 1);
    EXPECT_EQ(ps[1]->gaugeBlock[0], 2);
    EXPECT_EQ(ps[2]->graze, 0);
    EXPECT_EQ(ps[0]->ship->Life, 0); // no hit: too far for the defence boxes
}

TEST(TileShapes, SolidMasks) {
    const std::uint32_t shape = 1u | (4u << 25);
    EXPECT_FALSE(ZT_TileSolid(shape, 3, 5)); // row 5 of shape 4 is e0
    EXPECT_TRUE(ZT_TileSolid(shape, 2, 5));
    EXPECT_FALSE(ZT_TileSolid(0x1ffffffu, 0, 0)); // bit 0 but below 0x2000000
    EXPECT_TRUE(ZT_TileSolid(0x2000001u, 7, 7));  // shape 1, full
    EXPECT_FALSE(ZT_TileSolid(0x2000000u, 0, 0)); // no tile
}

class WallTest : public GameTest {};

TEST_F(WallTest, ImpassableWallPushesBackAndTakesControlAway) {
    QD_SCROLL map;
    map.SIZEX = map.SIZEY = map.ALLSIZEX = map.ALLSIZEY = 8;
    map.tips.assign(64, QD_SCROLL_TIP{0x2000001u});
    QD_STAGE_PRIO layer;
    layer.SCROLLSPDX = 0;
    layer.SCROLLSPDY = 200; // 2 pixels a step
    layer.HITMY = 1;
    ZT_BG bg(game.get(), &map, &layer);
    bg.ScrollPos = {};
    game->stage.collisionLayers.push_back(&bg);
    QD_OBJECT* def = AddCharacter(ZT_ATTR_PLAYER_CONTROL);
    def->WALLHIT = 2;
    ZT_OBJECT* o = game->CreateObject(def);
    o->StartWorld.Pos = {10, 10};
    o->World.Pos = {20, 30};
    game->lists.wallObjects.Add(o);
    game->CheckCollisions();
    EXPECT_FLOAT_EQ(o->Vel.x, (10.0f - 20.0f) * 0.3f);
    EXPECT_FLOAT_EQ(o->Vel.y, (10.0f - 30.0f) * 0.3f + 2.0f * 1.5f);
    EXPECT_NE(o->Attrib & ZT_ATTR_GOD, 0u);
    EXPECT_EQ(o->Attrib & ZT_ATTR_PLAYER_CONTROL, 0u);
    EXPECT_NE(o->State & ZT_STATE_WALL, 0u);
    game->stage.collisionLayers.clear();
}

// The wall pass reads the tile under the object through the layer's lookup, scroll included.
TEST_F(WallTest, WallPassTestsTheEighthUnderTheObjectInTheTilesShape) {
    QD_SCROLL map;
    map.SIZEX = map.SIZEY = map.ALLSIZEX = map.ALLSIZEY = 8;
    map.tips.assign(64, QD_SCROLL_TIP{1u | (4u << 25)}); // upper-left triangles of 32 x 32
    QD_STAGE_PRIO layer;
    layer.HITMY = 1;
    ZT_BG bg(game.get(), &map, &layer);
    bg.ScrollPos = {32, 0}; // one tile along: the same shape, so only the eighth matters
    game->stage.collisionLayers.push_back(&bg);
    QD_OBJECT* def = AddCharacter();
    def->WALLHIT = 2;
    struct Case {
        float x, y;
        bool wall;
    };
    // Row 5 (e0): column 3 open, column 2 solid; each eighth is 4 pixels.
    for (const Case c : {Case{13, 21, false}, Case{9, 21, true}, Case{200, 2, true}, Case{-1000, 2000, false}}) {
        ZT_OBJECT* o = game->CreateObject(def);
        o->World.Pos = {c.x, c.y};
        o->StartWorld.Pos = o->World.Pos;
        game->lists.wallObjects.Clear();
        game->lists.wallObjects.Add(o);
        game->CheckCollisions();
        EXPECT_EQ((o->State & ZT_STATE_WALL) != 0, c.wall) << c.x << "," << c.y;
    }
    game->stage.collisionLayers.clear();
}

// A host with pads that records what each pad was sent.
class PadHost : public FakeHost {
public:
    bool PadConnected(std::int32_t pad) const override { return pad == 1; }
    void PadVibrate(std::int32_t pad, double left, double right) override { sent.push_back({pad, left, right}); }
    void PadStopVibration(std::int32_t pad) override { stops.push_back(pad); }
    struct Sent {
        std::int32_t pad;
        double left, right;
    };
    std::vector<Sent> sent;
    std::vector<std::int32_t> stops;
};

TEST_F(WallTest, VibrationEnvelopesRampAndSendZeroTheStepAfterTheyEnd) {
    PadHost pads;
    game->host = &pads;
    project.VIBRATION = true;
    game->StartVibration(0, 100, 2, 3); // left: ramps to 100 over 2 steps, 3 steps long
    game->StartVibration(1, 40, 0, 2);  // right: at 40 at once, 2 steps long
    for (std::int32_t i = 0; i < 5; ++i) {
        game->UpdateVibration();
    }
    ASSERT_EQ(pads.sent.size(), 5u);
    const double left[] = {0.0, 0.5, 1.0, 0.0, 0.0};
    const double right[] = {0.0, 0.4, 0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pads.sent[i].pad, 1);
        EXPECT_DOUBLE_EQ(pads.sent[i].left, left[i]) << i;
        EXPECT_DOUBLE_EQ(pads.sent[i].right, right[i]) << i;
    }
    game->StopVibration();
    EXPECT_EQ(pads.stops, std::vector<std::int32_t>{1});
    project.VIBRATION = false;
    game->StartVibration(0, 100, 0, 5);
    game->UpdateVibration();
    EXPECT_EQ(pads.sent.size(), 5u); // the user's option is off
    game->host = &host;
}

} // namespace zt_collide_test
