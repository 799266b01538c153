// A headless scenario stepped directly: an enemy moves, aims volleys at the player and, when its
// "On destroyed" task starts, destroys itself and leaves the live list. Stepping is deterministic.
#include <cstring>

#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_scenario_test {

// One step's observable state: live count and every live object's position bits.
struct Frame {
    std::int32_t live = 0;
    std::uint64_t hash = 0;
    bool operator==(const Frame&) const = default;
};

class ZtScriptScenario : public ScriptTest {
protected:
    ZtScriptScenario() {
        project.MAXNORMAL = 200;
        game = std::make_unique<ZT_GAME>(project);
        game->lists.nextSerial = 1;
        game->scriptServices = &services;
        bullet = &Character(0, QD_OBJKIND_BULLET);

        // Task 0: drift down, wait, a 3-volley fan aimed at the player, wait, round again.
        Sheet(0, 1, 4);
        Put(0, 0, 0, QD_LOGIC_MOVE, 0, {0, 0, 0, 0, 50, 1}); // force (0, 0.5)
        Put(0, 0, 1, QD_LOGIC_CTRL, 0, {}, QD_LOGIC_OUT_DOWN, 2, 30);
        Put(0, 0, 2, QD_LOGIC_ATTACK, 0,
            {0, 0, 0, 0, 0, 0, 0, Pack(3, 15), Pack(10, 3), Pack(0, 300), Pack(0, 8), 0, 0, 0, 0, 1},
            QD_LOGIC_OUT_DOWN, 1);
        Put(0, 0, 3, QD_LOGIC_CTRL, 0, {}, QD_LOGIC_OUT_DOWN, 2, 60);
        // Task 11 "On destroyed": destroy.
        Sheet(ZT_SCRIPT::kTaskDestroyed, 1, 1);
        Put(ZT_SCRIPT::kTaskDestroyed, 0, 0, QD_LOGIC_CTRL, 1);
        Link();
        script.sheets[0].Cell(0, 2)->refA = bullet;
    }

    // Runs `steps` steps; the enemy's task 11 is started (as a hit would) before step `killAt`.
    std::vector<Frame> Run(std::int32_t steps, std::int32_t killAt) {
        Player(192, 400);
        ZT_OBJECT* enemy = game->CreateObject(&Character(ZT_ATTR_DEFENCE), &script);
        enemy->Pos = {192, 40};
        enemy->World.Pos = enemy->Pos;
        std::vector<Frame> frames;
        for (std::int32_t step = 1; step <= steps; ++step) {
            if (step == killAt) {
                enemy->ScriptContext.StartTask(ZT_SCRIPT::kTaskDestroyed, false);
            }
            StepAll();
            Frame f;
            f.live = game->lists.objects.Count();
            for (const ZT_OBJECT* o : game->lists.objects) {
                std::uint32_t bits[2];
                std::memcpy(bits, &o->World.Pos, sizeof bits);
                f.hash = f.hash * 1000003u ^ bits[0] ^ (static_cast<std::uint64_t>(bits[1]) << 32);
            }
            frames.push_back(f);
            if (step == 31) {
                firstVolley = Directions(enemy);
            }
            if (step == killAt) {
                enemyLeft = true;
                for (const ZT_OBJECT* o : game->lists.objects) {
                    enemyLeft = enemyLeft && o != enemy;
                }
            }
        }
        return frames;
    }
    // Directions of the bullets live now.
    std::vector<std::int32_t> Directions(const ZT_OBJECT* enemy) const {
        std::vector<std::int32_t> d;
        for (const ZT_OBJECT* o : game->lists.objects) {
            if (o->Def == bullet) {
                d.push_back(o->MoveDir);
            }
        }
        (void)enemy;
        return d;
    }

    QD_OBJECT* bullet = nullptr;
    std::vector<std::int32_t> firstVolley;
    bool enemyLeft = false;
};

TEST_F(ZtScriptScenario, EnemyMovesAimsAndDestroysItselfDeterministically) {
    const std::vector<Frame> first = Run(600, 300);
    // The first volley left in step 31 from (192, 55.5): aimed straight down at the player.
    ASSERT_EQ(firstVolley.size(), 3u);
    EXPECT_EQ(firstVolley[1], 0);
    EXPECT_EQ(firstVolley[0], -2730);
    EXPECT_TRUE(enemyLeft);
    EXPECT_EQ(g_RuntimeError.Kind, -1);
    for (std::int32_t step = 300; step < 600; ++step) {
        EXPECT_LE(first[static_cast<std::size_t>(step)].live, first[299].live) << step; // no more shots
    }
    EXPECT_EQ(first.back().live, 1); // the player alone: the bullets have left the play area

    game->Cleanup();
    game->lists.nextSerial = 1;
    EXPECT_EQ(Run(600, 300), first);
}

} // namespace zt_script_scenario_test
