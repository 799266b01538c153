// The per-frame update of a runtime object: directions, border removal, player clamp, parent
// rule, shapes, item attraction, animation and target lookup.
#include "QD/runtime/zt_object.hpp"

#include <gtest/gtest.h>

#include "QD/qd_player.hpp"
#include "QD/runtime/zt_player.hpp"
#include "runtime_fixture.hpp"

namespace {

class ZtObjectUpdate : public RuntimeTest {
protected:
    ZtObjectUpdate() { game->lists.nextSerial = 1; }

    // Player 0 with a ship at (x, y).
    ZT_OBJECT* Ship(float x, float y, std::uint32_t attrib = ZT_ATTR_PLAYER_CONTROL) {
        project.players.Add(QD_MNG_REF{9, &playerDef});
        ZT_PLAYER* player = game->CreatePlayer(0);
        ZT_OBJECT* ship = Spawn(Character(attrib, QD_OBJKIND_PLAYER), x, y);
        ship->State |= ZT_STATE_SHIP;
        player->ship = ship;
        return ship;
    }

    ~ZtObjectUpdate() override { game->Cleanup(); }

    QD_PLAYER playerDef;
};

} // namespace

TEST_F(ZtObjectUpdate, MoveDirectionFollowsTheVelocity) {
    struct Row {
        float vx, vy;
        std::int32_t dir;
    };
    const Row rows[] = {{1, 0, -16384}, {0, 1, 0}, {0, -1, 32768}, {1, 1, -8192}, {-1, 0, 16384}};
    for (const Row& row : rows) {
        ZT_OBJECT* o = Spawn(Character(ZT_ATTR_ANGLE_TO_MOVE), 100, 100, row.vx, row.vy);
        o->MoveDir = 1234;
        ASSERT_TRUE(o->Update());
        EXPECT_EQ(o->MoveDir, row.dir) << row.vx << "," << row.vy;
        EXPECT_EQ(o->Angle, row.dir);
        EXPECT_EQ(o->World.Angle, row.dir);
        // The displacement shows one update later; the first update moved it from the origin.
        ASSERT_TRUE(o->Update());
        ASSERT_TRUE(o->Update());
        EXPECT_EQ(o->TrackDir, row.dir);
    }
}

TEST_F(ZtObjectUpdate, StandingStillKeepsTheDirections) {
    ZT_OBJECT* o = Spawn(Character(), 100, 100);
    o->MoveDir = 77;
    o->TrackDir = 88;
    o->World.Pos = {100, 100};
    o->PrevWorld.Pos = {100, 100};
    ASSERT_TRUE(o->Update());
    EXPECT_EQ(o->MoveDir, 77);
    EXPECT_EQ(o->TrackDir, 88);
    EXPECT_FLOAT_EQ(o->World.Pos.x, 100);
}

TEST_F(ZtObjectUpdate, ObjectThatNeverEnteredGoesOnItsSixtyFirstUpdate) {
    ZT_OBJECT* o = Spawn(Character(), -500, -500);
    for (int i = 1; i <= 60; ++i) {
        ASSERT_TRUE(o->Update()) << "update " << i;
    }
    EXPECT_EQ(o->Dying, 0);
    EXPECT_FALSE(o->Update());
    EXPECT_EQ(o->Dying, 1);
    EXPECT_EQ(game->lists.killList.Count(), 1);
}

TEST_F(ZtObjectUpdate, ObjectThatEnteredGoesOnItsFirstUpdateOutside) {
    ZT_OBJECT* o = Spawn(Character(), 100, 100);
    ASSERT_TRUE(o->Update());
    EXPECT_NE(o->State & ZT_STATE_ENTERED, 0u);
    o->Pos = {100, -100};
    EXPECT_FALSE(o->Update());
    EXPECT_EQ(o->Dying, 1);
}

TEST_F(ZtObjectUpdate, BorderUsesThePatternBoxAndTheMargin) {
    // Pattern 16 x 16 with pivot (8, 8), margin 8: the box must pass -8 or 384 + 8 entirely.
    struct Row {
        float x;
        bool inside;
    };
    const Row rows[] = {{-15.9f, true}, {-16.1f, false}, {399.9f, true}, {400.1f, false}};
    for (const Row& row : rows) {
        ZT_OBJECT* o = Spawn(Character(ZT_ATTR_NEVER_REMOVED), row.x, 100);
        o->Update();
        EXPECT_EQ((o->State & ZT_STATE_INSIDE) != 0, row.inside) << row.x;
    }
    // Without a pattern the object is a point with a margin of 32.
    QD_OBJECT& blank = Character(ZT_ATTR_NEVER_REMOVED);
    blank.PARAM[0] = 0;
    ZT_OBJECT* point = Spawn(blank, -31, 100);
    point->Update();
    EXPECT_NE(point->State & ZT_STATE_INSIDE, 0u);
    point->Pos = {-33, 100};
    point->Update();
    EXPECT_EQ(point->State & ZT_STATE_INSIDE, 0u);
}

TEST_F(ZtObjectUpdate, ExemptAttributesKeepObjectsAnywhere) {
    for (std::uint32_t attrib : {ZT_ATTR_OUTSIDE_GAME, ZT_ATTR_NEVER_REMOVED}) {
        ZT_OBJECT* o = Spawn(Character(attrib), 100, 100);
        ASSERT_TRUE(o->Update());
        o->Pos = {-1000, -1000};
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(o->Update()) << "attrib " << attrib;
        }
        EXPECT_EQ(o->Dying, 0);
    }
}

TEST_F(ZtObjectUpdate, PlayerShipIsKeptEightPixelsInside) {
    struct Row {
        float x, y, wantX, wantY;
    };
    const Row rows[] = {{-50, -50, 8, 8}, {1000, 1000, 376, 472}, {-50, 1000, 8, 472}, {200, 240, 200, 240}};
    for (const Row& row : rows) {
        game->Cleanup();
        ZT_OBJECT* ship = Ship(row.x, row.y);
        ASSERT_TRUE(ship->Update());
        EXPECT_FLOAT_EQ(ship->World.Pos.x, row.wantX);
        EXPECT_FLOAT_EQ(ship->World.Pos.y, row.wantY);
        EXPECT_FLOAT_EQ(ship->Pos.x, row.wantX);
        EXPECT_FLOAT_EQ(ship->StartWorld.Pos.y, row.wantY);
    }
    // Without the control bit the ship is left where it is.
    game->Cleanup();
    ZT_OBJECT* free = Ship(-5, 100, ZT_ATTR_NEVER_REMOVED);
    free->Update();
    EXPECT_FLOAT_EQ(free->World.Pos.x, -5);
}

TEST_F(ZtObjectUpdate, ShapesAreBuiltFromTheCurrentPattern) {
    ZT_OBJECT* o = Spawn(Character(ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE), 100, 50);
    ASSERT_TRUE(o->Update());
    ASSERT_EQ(o->AttackSet.Boxes.Count(), 1);
    EXPECT_EQ(o->AttackSet.Boxes[0], (QD_SPRITE_BOX{96, 46, 8, 8}));
    ASSERT_EQ(o->DefenceSet.Boxes.Count(), 1);
    EXPECT_EQ(o->DefenceSet.Boxes[0], (QD_SPRITE_BOX{94, 44, 12, 12}));
    EXPECT_EQ(game->lists.attackers.Count(), 1);
    EXPECT_EQ(game->lists.defenders.Count(), 1);

    // Invincible or god: no defence set.
    o->Invincible = 2;
    game->lists.defenders.RemoveAll();
    o->Update();
    EXPECT_EQ(o->DefenceSet.Boxes.Count(), 0);
    EXPECT_EQ(o->Invincible, 1);
    EXPECT_EQ(game->lists.defenders.Count(), 0);

    // A ship also gets its 48 x 48 pickup square.
    ZT_OBJECT* ship = Ship(200, 200);
    ship->Update();
    EXPECT_EQ(ship->PickupSet.Bounds, (QD_SPRITE_BOX{176, 176, 48, 48}));
}

TEST_F(ZtObjectUpdate, AncestorsDecideAttackAndDefence) {
    QD_OBJECT& rootDef = Character(ZT_ATTR_DEFENCE | ZT_ATTR_NEVER_REMOVED);
    QD_OBJECT& midDef = Character(ZT_ATTR_ATTACK | ZT_ATTR_NEVER_REMOVED);
    QD_OBJECT& leafDef = Character(ZT_ATTR_NEVER_REMOVED);
    ZT_OBJECT* root = Spawn(rootDef, 10, 10);
    ZT_OBJECT* mid = Spawn(midDef, 10, 10);
    ZT_OBJECT* leaf = Spawn(leafDef, 10, 10);
    mid->ParentId = static_cast<std::int32_t>(root->Serial);
    leaf->ParentId = static_cast<std::int32_t>(mid->Serial);
    const std::uint32_t both = ZT_STATE_ATTACK_OK | ZT_STATE_DEFENCE_OK;

    leafDef.ATKDEFEX = 0; // the parent
    leaf->Update();
    EXPECT_EQ(leaf->State & both, ZT_STATE_ATTACK_OK);
    leafDef.ATKDEFEX = 1; // every ancestor in turn: the root decides
    leaf->Update();
    EXPECT_EQ(leaf->State & both, ZT_STATE_DEFENCE_OK);
    leafDef.ATKDEFEX = 2;
    leaf->Update();
    EXPECT_EQ(leaf->State & both, both);
    root->Update(); // no parent: both
    EXPECT_EQ(root->State & both, both);
}

// Under the root rule every object of a chain takes the root's attack and defence; a step costs
// the chain its length once, not its length squared, and what the root or the chain becomes
// shows from the next step.
TEST_F(ZtObjectUpdate, TheRootRuleCostsAChainItsLengthOnceAStep) {
    project.MAXNORMAL = 2000;
    game = std::make_unique<ZT_GAME>(project);
    game->lists.nextSerial = 1;
    QD_OBJECT& rootDef = Character(ZT_ATTR_DEFENCE);
    QD_OBJECT& linkDef = Character(ZT_ATTR_ATTACK);
    linkDef.ATKDEFEX = 1;
    std::vector<ZT_OBJECT*> chain{Spawn(rootDef, 10, 10)};
    while (static_cast<std::int32_t>(chain.size()) < project.MAXNORMAL) {
        ZT_OBJECT* link = Spawn(linkDef, 10, 10);
        link->ParentId = static_cast<std::int32_t>(chain.back()->Serial);
        chain.push_back(link);
    }
    const auto n = static_cast<std::int64_t>(chain.size());
    const std::uint32_t both = ZT_STATE_ATTACK_OK | ZT_STATE_DEFENCE_OK;
    // One step's object pass, in list order; the game's step moves the chain stamp on.
    auto pass = [&] {
        ++game->search.chainStamp;
        const std::int64_t before = game->search.visits;
        for (ZT_OBJECT* o : chain) {
            o->Update();
        }
        return game->search.visits - before;
    };
    EXPECT_LE(pass(), 3 * n);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        ASSERT_EQ(chain[i]->State & both, ZT_STATE_DEFENCE_OK) << "link " << i;
    }
    chain[0]->Attrib = ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE;
    EXPECT_LE(pass(), 3 * n);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        ASSERT_EQ(chain[i]->State & both, both) << "link " << i;
    }
    constexpr std::size_t kCut = 1000;
    chain[kCut]->ParentId = 0; // a top of its own: its links take its attack only
    EXPECT_LE(pass(), 3 * n);
    for (std::size_t i = 1; i < chain.size(); ++i) {
        ASSERT_EQ(chain[i]->State & both, i < kCut ? both : i == kCut ? both : ZT_STATE_ATTACK_OK) << "link " << i;
    }
}

TEST_F(ZtObjectUpdate, ItemsAreDrawnToTheShip) {
    ZT_OBJECT* ship = Ship(200, 200);
    ship->Update();
    QD_OBJECT& itemDef = Character(0, QD_OBJKIND_ITEM);
    itemDef.ASPILRANGE0 = 50;
    itemDef.ASPILSPEED = 6;
    ZT_OBJECT* near = Spawn(itemDef, 230, 240); // 50 away: pulled 6 pixels along (-3, -4) / 5
    near->Update();
    EXPECT_FLOAT_EQ(near->World.Pos.x, 230 - 3.6f);
    EXPECT_FLOAT_EQ(near->World.Pos.y, 240 - 4.8f);
    ZT_OBJECT* onTop = Spawn(itemDef, 200, 200); // exactly on the ship: pulled along x
    onTop->Update();
    EXPECT_FLOAT_EQ(onTop->World.Pos.x, 194);
    EXPECT_FLOAT_EQ(onTop->World.Pos.y, 200);
    ZT_OBJECT* far = Spawn(itemDef, 200, 251, 0, 1);
    far->Update();
    EXPECT_FLOAT_EQ(far->World.Pos.y, 252);
    // After ASPILSPAN frames without a main shot the wider range applies; ASPILIGNORE cancels the
    // item's own speed while it is pulled.
    itemDef.ASPILRANGE1 = 100;
    itemDef.ASPILSPAN = 30;
    itemDef.ASPILIGNORE = true;
    game->lists.players[0]->stepsSinceShot = 30;
    far->Update();
    EXPECT_FLOAT_EQ(far->World.Pos.y, 252 - 6);
}

TEST_F(ZtObjectUpdate, SuspendedObjectsStopAfterTheScript) {
    ZT_OBJECT* o = Spawn(Character(), 100, 100, 3, 0);
    o->State |= ZT_STATE_SUSPENDED;
    o->ScriptContext.MoveXY.StopAtEnd = 1;
    o->ScriptContext.MoveXY.Active = 1; // the reset waits for the move's end
    ASSERT_TRUE(o->Update());
    EXPECT_FLOAT_EQ(o->Pos.x, 100);
    EXPECT_FLOAT_EQ(o->Vel.x, 3);
    o->ScriptContext.MoveXY.Active = 0;
    o->Update();
    EXPECT_FLOAT_EQ(o->Vel.x, 0);
    EXPECT_EQ(o->ScriptContext.MoveXY.StopAtEnd, 0);
}

TEST_F(ZtObjectUpdate, AnimationStepsThroughItsFrames) {
    QD_SPRITE_ANIM anim;
    anim.LOOP = 0;
    anim.frames = {{1, 2}, {2, 1}};
    sprite.animations.push_back(anim);
    anim.LOOP = 1;
    sprite.animations.push_back(anim);

    ZT_ANIM state;
    std::int32_t pattern = 0;
    // Animation 0 (code -1), looping: the first frame lasts one update less than its 2.
    std::vector<std::pair<bool, std::int32_t>> seen;
    for (int i = 0; i < 5; ++i) {
        const bool changed = state.Step(&sprite, -1, pattern);
        seen.emplace_back(changed, pattern);
    }
    const std::vector<std::pair<bool, std::int32_t>> looping = {{false, 1}, {true, 2}, {true, 1}, {false, 1}, {true, 2}};
    EXPECT_EQ(seen, looping);

    // Animation 1 (code -2) holds its last frame.
    seen.clear();
    for (int i = 0; i < 5; ++i) {
        const bool changed = state.Step(&sprite, -2, pattern);
        seen.emplace_back(changed, pattern);
    }
    const std::vector<std::pair<bool, std::int32_t>> holding = {{false, 1}, {true, 2}, {false, 2}, {false, 2}, {false, 2}};
    EXPECT_EQ(seen, holding);

    // A fixed pattern or an animation past the list shows the code and reports no change.
    EXPECT_FALSE(state.Step(&sprite, 3, pattern));
    EXPECT_EQ(pattern, 3);
    EXPECT_FALSE(state.Step(&sprite, -9, pattern));
    EXPECT_EQ(pattern, -9);
    EXPECT_FALSE(state.Step(nullptr, -1, pattern));
}

// Joint chains aiming at an enemy kind with none to pick look every step; together they scan the
// live objects once a step, and pick what a scan of their own would have picked.
TEST_F(ZtObjectUpdate, TargetSearchesShareOneScanAStep) {
    std::vector<ZT_OBJECT*> hunters;
    for (std::int32_t i = 0; i < 6; ++i) {
        hunters.push_back(Spawn(Character(), 10, 10));
    }
    const std::int64_t live = game->lists.objects.Count();
    std::int64_t before = game->search.visits;
    for (ZT_OBJECT* h : hunters) {
        for (std::int32_t kind = 3; kind <= 5; ++kind) {
            EXPECT_EQ(h->FindTarget(kind, 0), nullptr);
        }
    }
    EXPECT_LE(game->search.visits - before, 3 * live);

    const std::uint32_t hittable = ZT_ATTR_DEFENCE;
    std::vector<ZT_OBJECT*> enemies;
    for (std::int32_t i = 0; i < 3; ++i) {
        enemies.push_back(Spawn(Character(hittable, QD_OBJKIND_ENEMY_AIR), 50, 50));
        enemies.back()->Update();
    }
    ++game->search.step;
    // The same random words pick the same enemies from the shared list as from a list of their own.
    const QD_RANDOM saved = project.random[0];
    std::vector<ZT_OBJECT*> expected;
    for (std::size_t i = 0; i < hunters.size(); ++i) {
        expected.push_back(enemies[project.random[0].Next() % enemies.size()]);
    }
    project.random[0] = saved;
    before = game->search.visits;
    for (std::size_t i = 0; i < hunters.size(); ++i) {
        EXPECT_EQ(hunters[i]->FindTarget(5, 0), expected[i]) << "hunter " << i;
    }
    EXPECT_LE(game->search.visits - before, live + 3 + static_cast<std::int64_t>(hunters.size()) * 3);
}

TEST_F(ZtObjectUpdate, HomingTargetsAreKeptWhileTheyQualify) {
    ZT_OBJECT* hunter = Spawn(Character(), 10, 10);
    EXPECT_EQ(hunter->FindTarget(3, 0), nullptr);
    EXPECT_EQ(hunter->TargetId, -1);

    const std::uint32_t hittable = ZT_ATTR_DEFENCE;
    ZT_OBJECT* air = Spawn(Character(hittable, QD_OBJKIND_ENEMY_AIR), 50, 50);
    ZT_OBJECT* ground = Spawn(Character(hittable, QD_OBJKIND_ENEMY_GROUND), 60, 60);
    Spawn(Character(hittable | ZT_ATTR_NO_HOMING, QD_OBJKIND_ENEMY_AIR), 70, 70)->Update();
    air->Update();
    ground->Update();

    EXPECT_EQ(hunter->FindTarget(3, 0), air); // aerial only
    EXPECT_EQ(hunter->TargetId, static_cast<std::int32_t>(air->Serial));
    EXPECT_EQ(hunter->FindTarget(4, 0), air); // remembered while it qualifies
    air->Invincible = 5;
    EXPECT_EQ(hunter->FindTarget(3, 0), nullptr); // the only aerial one is invincible
    EXPECT_EQ(hunter->TargetId, -1);
    EXPECT_EQ(hunter->FindTarget(4, 0), ground);

    hunter->Links[2].serial = static_cast<std::int32_t>(ground->Serial);
    EXPECT_EQ(hunter->FindTarget(2, 2), ground);
    EXPECT_EQ(hunter->FindTarget(2, 16), nullptr);
    EXPECT_EQ(hunter->FindTarget(6, 0), nullptr);
}

TEST(NormalizeVector, UnitLengthOrZero) {
    float x = 3, y = 4;
    EXPECT_FLOAT_EQ(NormalizeVector(x, y), 5);
    EXPECT_FLOAT_EQ(x, 0.6f);
    EXPECT_FLOAT_EQ(y, 0.8f);
    x = -0.0f;
    y = 0.0f;
    EXPECT_EQ(NormalizeVector(x, y), 0.0f);
    EXPECT_EQ(x, 0.0f);
}
