// The order of the attacker-defender hits in a dense crafted scene, pinned against a recording:
// many kinds overlapping, defenders destroyed during the pass, drops made during it, masks that
// exclude pairs, attack and defence switched off after the update, turned and zoomed boxes, cells.
// HVN_WRITE_HIT_ORDER=1 rewrites the recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "QD/qd_object.hpp"
#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_player.hpp"
#include "tests/QD/runtime/runtime_fixture.hpp"
#include "tests/support/test_data_dir.hpp"

namespace zt_collide_order_test {

constexpr std::uint32_t kBoth = ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE;

// A small fixed generator, so the scene is the same on every machine.
struct Lcg {
    std::uint32_t state = 12345u;
    std::uint32_t Next() noexcept {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    float Range(float lo, float hi) noexcept { return lo + (hi - lo) * static_cast<float>(Next() % 10000u) / 10000.0f; }
    bool Chance(std::uint32_t percent) noexcept { return Next() % 100u < percent; }
};

class CollideOrderTest : public RuntimeTest {
protected:
    CollideOrderTest() {
        project.MAXNORMAL = 1000;
        project.MAXCRITICAL = 100;
        game = std::make_unique<ZT_GAME>(project);
        game->lists.nextSerial = 1;
        game->area.right = 384;
        game->area.bottom = 480;
        // Patterns 2 to 6: boxes of several sizes and places; pattern 6 uses divided cells.
        sprite.patterns.push_back(MakePattern(8, 8, 4, 4));
        sprite.patterns.back().att.push_back({-2, -2, 4, 4});
        sprite.patterns.back().def.push_back({-3, -3, 6, 6});
        sprite.patterns.push_back(MakePattern(48, 48, 24, 24));
        sprite.patterns.back().att.push_back({-20, -8, 40, 16});
        sprite.patterns.back().def.push_back({-24, -24, 48, 20});
        sprite.patterns.back().def.push_back({-10, 0, 20, 24});
        sprite.patterns.push_back(MakePattern(32, 8, 16, 4));
        sprite.patterns.back().att.push_back({-16, -4, 32, 8});
        sprite.patterns.back().def.push_back({-16, -4, 32, 8});
        sprite.patterns.push_back(MakePattern(24, 24, 12, 12));
        sprite.patterns.back().att.push_back({-12, -12, 8, 8});
        sprite.patterns.back().att.push_back({4, 4, 8, 8});
        sprite.patterns.back().def.push_back({-12, 4, 8, 8});
        sprite.patterns.back().def.push_back({4, -12, 8, 8});
        QD_SPRITE_PATTERN divided = MakePattern(64, 64, 32, 32);
        divided.att.push_back({-30, -30, 60, 20});
        divided.def.push_back({-32, -32, 64, 64});
        QD_DivideBoxes(divided.att, divided.attDivided);
        QD_DivideBoxes(divided.def, divided.defDivided);
        divided.useDivided = true;
        sprite.patterns.push_back(divided);
    }

    // A character of a kind showing a pattern; life 0 dies at its first hit.
    QD_OBJECT& Kind(std::int32_t kind, std::uint32_t attrib, std::int32_t pattern, std::int32_t life,
                    std::int32_t attack, std::int32_t defence) {
        QD_OBJECT& def = Character(attrib, kind);
        def.PARAM[0] = pattern;
        def.PARAM[1] = life;
        def.PARAM[2] = attack;
        def.PARAM[3] = defence;
        return def;
    }

    // The scene: every kind, overlapping in a small part of the play area.
    void Build() {
        QD_OBJECT& drop = Kind(QD_OBJKIND_ITEM, kBoth, 2, 1, 0, 0);
        QD_OBJECT& user = Kind(QD_OBJKIND_USER, kBoth, 5, 3000, 1, 0);
        user.KINDATK = 1 | 4 | 512;
        user.KINDDEF = 2 | 64;
        std::vector<QD_OBJECT*> kinds = {
            &Kind(QD_OBJKIND_ENEMY_AIR, kBoth, 3, 0, 1, 0),     // dies at its first hit
            &Kind(QD_OBJKIND_ENEMY_AIR, kBoth, 3, 300, 3, 1),
            &Kind(QD_OBJKIND_ENEMY_GROUND, kBoth, 6, 4000, 1, 0),
            &Kind(QD_OBJKIND_BULLET, kBoth, 2, 300, 1, 0),
            &Kind(QD_OBJKIND_BULLET_SPECIAL, kBoth, 4, 0, 1, 0),
            &Kind(QD_OBJKIND_OPTION, kBoth, 2, 500, 2, 0),
            &Kind(QD_OBJKIND_ATTACK_BOTH, kBoth, 4, 400, 1, 0),
            &Kind(QD_OBJKIND_ATTACK_GROUND, kBoth, 2, 300, 1, 0),
            &Kind(QD_OBJKIND_ATTACK_AIR, kBoth, 5, 600, 1, 0),
            &Kind(QD_OBJKIND_BOMB, kBoth, 6, 10000, 1, 0),
            &Kind(QD_OBJKIND_ITEM, kBoth, 2, 1, 0, 0),
            &Kind(QD_OBJKIND_OBSTACLE, kBoth, 3, 5000, 1, 0),
            &Kind(QD_OBJKIND_ENEMY_AIR, ZT_ATTR_ATTACK, 2, 500, 1, 0), // attacks only
            &Kind(QD_OBJKIND_ATTACK_BOTH, ZT_ATTR_DEFENCE, 3, 500, 1, 0), // defends only
            &user,
        };
        Lcg rng;
        for (std::int32_t i = 0; i < 420; ++i) {
            const QD_OBJECT& def = *kinds[rng.Next() % kinds.size()];
            const bool drops = def.role != QD_OBJKIND_ITEM && def.PARAM[1] == 0;
            // Drawn last to first, the order the recording was made in (a compiler may evaluate
            // the arguments of a call in either).
            const float vy = rng.Range(-1.5f, 1.5f);
            const float vx = rng.Range(-1.5f, 1.5f);
            const float y = rng.Range(80, 260);
            const float x = rng.Range(60, 220);
            ZT_OBJECT* o = Spawn(def, x, y, vx, vy);
            ASSERT_NE(o, nullptr);
            o->DropItem = drops ? &drop : nullptr;
            if (rng.Chance(15)) {
                o->Zoom = 0x18000; // 1.5
            }
            if (rng.Chance(15)) {
                o->Angle = static_cast<std::int32_t>(rng.Next() % 65536u);
            }
        }
        // Two players' ships, which collect items and can die.
        for (std::int32_t n = 0; n < 2; ++n) {
            auto* p = new ZT_PLAYER(game.get(), nullptr);
            game->lists.players.Add(p);
            p->ship = Spawn(Kind(QD_OBJKIND_PLAYER, kBoth, 5, 3, 2, 0), 120.0f + 30.0f * n, 170);
            p->ship->State |= ZT_STATE_SHIP;
        }
    }

    // One step of the objects, then switches some objects' attack or defence off after their
    // update (the pass tests them when it reaches the pair), then the collisions.
    void StepAndCollide(Lcg& rng) {
        game->FreeKilled();
        game->lists.attackers.Clear();
        game->lists.defenders.Clear();
        game->lists.wallObjects.Clear();
        for (std::int32_t i = 0; i < game->lists.objects.Count(); ++i) {
            ZT_OBJECT* o = game->lists.objects[i];
            if (o->Dying == 0) {
                o->Update();
            }
        }
        for (ZT_OBJECT* o : game->lists.objects) {
            if (rng.Chance(3)) {
                o->Attrib &= ~ZT_ATTR_ATTACK;
            } else if (rng.Chance(3)) {
                o->Attrib &= ~ZT_ATTR_DEFENCE;
            } else if (rng.Chance(2)) {
                o->AttackMask = 0;
            }
        }
        game->CheckCollisions();
        // A few go away before the next step.
        for (ZT_OBJECT* o : game->lists.objects) {
            if (rng.Chance(4)) {
                game->KillObject(o);
            }
        }
    }
};

// The recording: one "step attacker defender" line per hit, serials.
std::string RecordHits(ZT_GAME& game, const std::function<void(std::int32_t)>& step, std::int32_t steps) {
    std::ostringstream out;
    std::int32_t current = 0;
    game.collide.onHit = [&](const ZT_OBJECT& a, const ZT_OBJECT& d) {
        out << current << ' ' << a.Serial << ' ' << d.Serial << '\n';
    };
    for (current = 0; current < steps; ++current) {
        step(current);
    }
    game.collide.onHit = nullptr;
    return out.str();
}

TEST_F(CollideOrderTest, HitsFollowAttackerThenDefenderOrderAsRecorded) {
    Build();
    Lcg rng;
    rng.state = 777u;
    const std::int32_t liveBefore = game->lists.objects.Count();
    const std::string hits = RecordHits(*game, [&](std::int32_t) { StepAndCollide(rng); }, 12);
    // The scene is dense: the recording is not trivially short, and drops were made.
    EXPECT_GT(std::count(hits.begin(), hits.end(), '\n'), 2000);
    EXPECT_GT(game->lists.nextSerial, static_cast<std::uint32_t>(liveBefore + 50));

    const std::string path = hvn::test::DataPath("collide_order.txt");
    if (std::getenv("HVN_WRITE_HIT_ORDER")) {
        std::ofstream(path, std::ios::binary) << hits;
        GTEST_SKIP() << "wrote " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::stringstream recorded;
    recorded << in.rdbuf();
    // Line by line, so a failure names the first hit that differs.
    std::istringstream actualLines(hits);
    std::istringstream recordedLines(recorded.str());
    std::string actual;
    std::string expected;
    std::int32_t line = 0;
    while (true) {
        const bool more = static_cast<bool>(std::getline(actualLines, actual));
        const bool moreRecorded = static_cast<bool>(std::getline(recordedLines, expected));
        ++line;
        if (!more && !moreRecorded) {
            break;
        }
        ASSERT_EQ(more, moreRecorded) << "hit counts differ at line " << line;
        ASSERT_EQ(actual, expected) << "line " << line;
    }
}

} // namespace zt_collide_order_test
