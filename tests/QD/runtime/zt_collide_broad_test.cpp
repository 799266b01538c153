// The collision pass against the plain nested loop over attackers and defenders on random scenes
// (odd sizes, zooms, turns, far and non-finite places, group masks), and its caps on the work of
// a step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_hitset.hpp"
#include "tests/QD/runtime/runtime_fixture.hpp"

namespace zt_collide_broad_test {

constexpr std::uint32_t kBoth = ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE;
using Hits = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct Lcg {
    std::uint32_t state;
    std::uint32_t Next() noexcept {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Range(float lo, float hi) noexcept { return lo + (hi - lo) * static_cast<float>(Next() % 10000u) / 10000.0f; }
};

// How a scene is spread: where, how big, and the odd values among them.
struct Scene {
    const char* name;
    std::int32_t objects;
    float spread;      // positions in [0, spread)
    float origin;      // added to every position
    std::int32_t odd;  // 1 in odd objects gets a far, NaN or infinite place or a negative zoom
    std::uint32_t large = 10; // percent of objects with the large pattern
};

class CollideBroadTest : public RuntimeTest {
protected:
    CollideBroadTest() {
        project.MAXNORMAL = 2000;
        project.MAXCRITICAL = 10;
        game = std::make_unique<ZT_GAME>(project);
        game->lists.nextSerial = 1;
        // Patterns 2 to 5: small, wide, several boxes, and one box larger than the rest together.
        sprite.patterns.push_back(MakePattern(8, 8, 4, 4));
        sprite.patterns.back().att.push_back({-2, -2, 4, 4});
        sprite.patterns.back().def.push_back({-3, -3, 6, 6});
        sprite.patterns.push_back(MakePattern(64, 8, 32, 4));
        sprite.patterns.back().att.push_back({-32, -4, 64, 8});
        sprite.patterns.back().def.push_back({-30, -2, 60, 4});
        sprite.patterns.push_back(MakePattern(24, 24, 12, 12));
        sprite.patterns.back().att.push_back({-12, -12, 8, 8});
        sprite.patterns.back().att.push_back({4, 4, 8, 8});
        sprite.patterns.back().def.push_back({-12, 4, 8, 8});
        sprite.patterns.back().def.push_back({4, -12, 8, 8});
        sprite.patterns.push_back(MakePattern(400, 400, 200, 200));
        sprite.patterns.back().att.push_back({-200, -200, 400, 400});
        sprite.patterns.back().def.push_back({-180, -180, 360, 360});
    }

    // Fills the game with a scene; the same seed gives the same scene in another game.
    void Fill(ZT_GAME& g, const Scene& scene, std::uint32_t seed) {
        Lcg rng{seed};
        if (kinds.empty()) {
            for (std::int32_t pattern = 1; pattern <= 5; ++pattern) {
                for (const std::int32_t kind : {QD_OBJKIND_ENEMY_AIR, QD_OBJKIND_BULLET, QD_OBJKIND_ATTACK_BOTH,
                                                QD_OBJKIND_PLAYER, QD_OBJKIND_USER}) {
                    QD_OBJECT& def = Character(kBoth, kind);
                    def.PARAM[0] = pattern;
                    def.PARAM[1] = 1000;
                    def.PARAM[2] = 1;
                    def.KINDATK = 0x0f0fu;
                    def.KINDDEF = 0x0101u;
                    kinds.push_back(&def);
                }
            }
        }
        for (std::int32_t i = 0; i < scene.objects; ++i) {
            const bool large = rng.Next() % 100u < scene.large;
            const QD_OBJECT& def = *kinds[large ? 20u + rng.Next() % 5u : rng.Next() % 20u];
            ZT_OBJECT* o = g.CreateObject(&def);
            ASSERT_NE(o, nullptr);
            o->Pos = {scene.origin + rng.Range(0, scene.spread), scene.origin + rng.Range(0, scene.spread)};
            if (rng.Next() % 5u == 0) {
                o->Zoom = static_cast<std::int32_t>(rng.Next() % 0x30000u);
            }
            if (rng.Next() % 5u == 0) {
                o->Angle = static_cast<std::int32_t>(rng.Next() % 65536u);
            }
            if (scene.odd > 0 && rng.Next() % static_cast<std::uint32_t>(scene.odd) == 0) {
                switch (rng.Next() % 4u) {
                case 0:
                    o->Pos.x = std::numeric_limits<float>::quiet_NaN();
                    break;
                case 1:
                    o->Pos.y = std::numeric_limits<float>::infinity();
                    break;
                case 2:
                    o->Pos = {3e38f, -3e38f};
                    break;
                default:
                    o->Zoom = -static_cast<std::int32_t>(rng.Next() % 0x30000u); // boxes turned inside out
                    break;
                }
            }
            if (rng.Next() % 10u == 0) {
                o->Life = 0; // destroyed by its first hit, skipped by the later pairs
            }
        }
    }

    // The objects' update, which builds their boxes and the attacker and defender lists.
    static void Update(ZT_GAME& g) {
        g.lists.attackers.Clear();
        g.lists.defenders.Clear();
        for (std::int32_t i = 0; i < g.lists.objects.Count(); ++i) {
            g.lists.objects[i]->Update();
        }
    }

    // The pass of the game, recorded.
    static Hits Pass(ZT_GAME& g) {
        Hits hits;
        g.collide.onHit = [&](const ZT_OBJECT& a, const ZT_OBJECT& d) { hits.emplace_back(a.Serial, d.Serial); };
        g.CheckCollisions();
        g.collide.onHit = nullptr;
        return hits;
    }

    // The plain nested loop the pass must match.
    static Hits NestedLoop(ZT_GAME& g) {
        Hits hits;
        for (std::int32_t i = 0; i < g.lists.attackers.Count(); ++i) {
            ZT_OBJECT* a = g.lists.attackers[i];
            for (std::int32_t j = 0; j < g.lists.defenders.Count(); ++j) {
                ZT_OBJECT* d = g.lists.defenders[j];
                if (a == d || (d->DefenceGroup & a->AttackMask) == 0 || (a->Attrib & ZT_ATTR_ATTACK) == 0 ||
                    (d->Attrib & ZT_ATTR_DEFENCE) == 0 || !ZT_HITSET::Overlaps(a->AttackSet, d->DefenceSet)) {
                    continue;
                }
                hits.emplace_back(a->Serial, d->Serial);
                g.OnHit(a, d);
            }
        }
        return hits;
    }

    std::vector<QD_OBJECT*> kinds;
};

TEST_F(CollideBroadTest, HitsEqualTheNestedLoopOnRandomScenes) {
    const Scene scenes[] = {
        {"sparse", 600, 2000, 0, 0},
        {"dense", 400, 120, 0, 0},
        {"crowded corner", 900, 300, -5000, 0},
        {"odd values", 700, 600, 0, 7},
        {"many odd values", 500, 300, 0, 2},
        {"large and inside out", 300, 3000, 0, 2, 60},
        {"far away", 300, 100, 1e7f, 0},
        {"one object", 1, 10, 0, 0},
    };
    for (const Scene& scene : scenes) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << scene.name << " seed " << seed);
            game->Cleanup();
            game->lists.nextSerial = 1;
            Fill(*game, scene, seed);
            ZT_GAME reference(project);
            reference.lists.nextSerial = 1;
            Fill(reference, scene, seed);
            for (std::int32_t step = 0; step < 3; ++step) {
                Update(*game);
                Update(reference);
                const Hits expected = NestedLoop(reference);
                const Hits actual = Pass(*game);
                ASSERT_EQ(actual, expected) << "step " << step;
                EXPECT_EQ(game->collide.hits, static_cast<std::int64_t>(expected.size()));
            }
        }
    }
}

TEST_F(CollideBroadTest, BoxesTurnedInsideOutByANegativeZoomAreFound) {
    // A negative zoom gives boxes a negative width and height; such a box still touches a box
    // wider than it is. Small objects around make the cells much smaller than either.
    const Scene small{"small", 200, 2000, 0, 0, 0};
    Fill(*game, small, 5);
    ZT_GAME reference(project);
    reference.lists.nextSerial = 1;
    Fill(reference, small, 5);
    for (ZT_GAME* g : {game.get(), &reference}) {
        for (const std::int32_t zoom : {0x30000, -0x20000}) {
            for (QD_OBJECT* def : {kinds[20], kinds[22]}) {
                ZT_OBJECT* o = g->CreateObject(def);
                o->Pos = {1000, 1000};
                o->Zoom = zoom;
            }
        }
    }
    Update(*game);
    Update(reference);
    const Hits expected = NestedLoop(reference);
    EXPECT_EQ(Pass(*game), expected);
    std::int32_t insideOut = 0;
    for (const auto& [a, d] : expected) {
        insideOut += reference.FindSerial(static_cast<std::int32_t>(d))->Zoom < 0 ? 1 : 0;
    }
    EXPECT_GT(insideOut, 0);
}

TEST_F(CollideBroadTest, APassStopsAtItsCapOfPairTests) {
    // Every object attacks and defends the one group, all in one heap: n^2 pairs to test.
    QD_OBJECT& def = Character(kBoth, QD_OBJKIND_USER);
    def.PARAM[0] = 1;
    def.PARAM[1] = 1'000'000;
    def.KINDATK = 1;
    def.KINDDEF = 1;
    constexpr std::int32_t kCount = 1100; // 1100^2 is past the cap
    for (std::int32_t i = 0; i < kCount; ++i) {
        ASSERT_NE(Spawn(def, 100.0f + static_cast<float>(i % 3), 100.0f), nullptr);
    }
    Update(*game);
    std::int64_t lastAttacker = 0;
    game->collide.onHit = [&](const ZT_OBJECT& a, const ZT_OBJECT&) { lastAttacker = a.Serial; };
    game->CheckCollisions();
    const ZT_COLLIDE_WORK& work = game->collide;
    // The cap is exact: the pass stops before the look that would pass it, within one look of it.
    EXPECT_LE(work.pairTests, ZT_COLLIDE_WORK::kMaxPairTests);
    EXPECT_GT(work.pairTests, ZT_COLLIDE_WORK::kMaxPairTests - kCount);
    EXPECT_LT(work.hits, static_cast<std::int64_t>(kCount) * (kCount - 1));
    EXPECT_GT(lastAttacker, 0);
    EXPECT_LT(lastAttacker, kCount) << "the last attackers were not tested";
    EXPECT_TRUE(work.warned);

    // Each step starts its count afresh, and a light step is far from the cap.
    for (std::int32_t i = 10; i < game->lists.objects.Count(); ++i) {
        game->KillObject(game->lists.objects[i]);
    }
    game->FreeKilled();
    Update(*game);
    game->CheckCollisions();
    EXPECT_EQ(work.hits, 10 * 9);
    EXPECT_LT(work.pairTests, 1000);
}

TEST_F(CollideBroadTest, BoxTestsOfAStepStopAtTheirCap) {
    // Two combs whose teeth never meet: every tooth of one is tested against every tooth of the
    // other, 2500 x 2500 tests for the one pair, past the cap.
    QD_SPRITE_PATTERN& comb = sprite.patterns.emplace_back(MakePattern(8, 8, 0, 0));
    QD_SPRITE_PATTERN& other = sprite.patterns.emplace_back(MakePattern(8, 8, 0, 0));
    for (std::int32_t i = 0; i < 2500; ++i) {
        comb.att.push_back({static_cast<float>(2 * i), 0, 1, 100});
        other.def.push_back({static_cast<float>(2 * i + 1), 0, 1, 100});
    }
    // The pair that overlaps is tested after the combs, in list order.
    QD_OBJECT& attacker = Character(kBoth, QD_OBJKIND_ATTACK_BOTH);
    attacker.PARAM[0] = static_cast<std::int32_t>(sprite.patterns.size()) - 1;
    QD_OBJECT& defender = Character(kBoth, QD_OBJKIND_ENEMY_AIR);
    defender.PARAM[0] = static_cast<std::int32_t>(sprite.patterns.size());
    defender.PARAM[1] = 100;
    ZT_OBJECT* a = Spawn(attacker, 0, 0);
    ZT_OBJECT* d = Spawn(defender, 0, 0);
    ZT_OBJECT* late = Spawn(Character(kBoth, QD_OBJKIND_ATTACK_BOTH), 3000, 500);
    ZT_OBJECT* target = Spawn(Character(kBoth, QD_OBJKIND_ENEMY_AIR), 3000, 500);
    ASSERT_TRUE(a && d && late && target);
    target->Life = 100;
    Update(*game);
    EXPECT_FALSE(ZT_HITSET::Overlaps(a->AttackSet, d->DefenceSet));
    game->CheckCollisions();
    EXPECT_EQ(game->collide.boxTests, ZT_COLLIDE_WORK::kMaxBoxTests);
    EXPECT_EQ(game->collide.hits, 0) << "the overlapping pair comes after the cap";
    EXPECT_TRUE(game->collide.warned);

    // Without the combs the same pair hits.
    game->KillObject(a);
    game->FreeKilled();
    Update(*game);
    bool hit = false;
    game->collide.onHit = [&](const ZT_OBJECT& x, const ZT_OBJECT& y) { hit = hit || (&x == late && &y == target); };
    game->CheckCollisions();
    EXPECT_TRUE(hit);
    EXPECT_LT(game->collide.boxTests, 10);
}

} // namespace zt_collide_broad_test
