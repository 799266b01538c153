// The demo game's characters running their task scripts, stepped directly (the game step and its
// stage timeline come later): the interpreter checks of the demo that need no game step.
#include <gtest/gtest.h>

#include <memory>

#include "QD/qd_danmak.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "tools/demogame/demo_game.hpp"

namespace demo_interpreter_test {

using namespace demogame;

class DemoInterpreter : public ::testing::Test {
protected:
    DemoInterpreter() {
        BuildDemoProject(project);
        project.Link();
        game = std::make_unique<ZT_GAME>(project);
        game->lists.nextSerial = 1;
        g_RuntimeError = {};
        g_RuntimeError.Kind = -1;
    }
    // A character placed at (x, y) as the stage places it, before its first update.
    ZT_OBJECT* Place(std::int32_t character, float x, float y, std::int32_t paramA = 0) {
        ZT_OBJECT* o = game->CreateObject(project.FindMngAs<QD_OBJECT>(character));
        if (o != nullptr) {
            o->Pos = {x, y};
            o->World.Pos = o->Pos;
            o->ParamA = paramA;
        }
        return o;
    }

    QD_PROJECT project;
    std::unique_ptr<ZT_GAME> game;
};

TEST_F(DemoInterpreter, FirstPopcornReachesPathPointOneOnItsFortiethUpdate) {
    ZT_OBJECT* o = Place(guid::CH_POPCORN, 32, -32);
    ASSERT_NE(o, nullptr);
    for (std::int32_t n = 0; n < 40; ++n) {
        o->Update();
    }
    EXPECT_NEAR(o->Pos.x, 92, 1e-3f);
    EXPECT_NEAR(o->Pos.y, 108, 1e-3f);
    EXPECT_EQ(g_RuntimeError.Kind, -1);
}

TEST_F(DemoInterpreter, FighterStopsAfterSixtyUpdatesAndStartsItsBarrage) {
    ZT_OBJECT* o = Place(guid::CH_FIGHTER, 96, -32);
    ASSERT_NE(o, nullptr);
    for (std::int32_t n = 0; n < 60; ++n) {
        o->Update();
    }
    EXPECT_NEAR(o->Pos.x, 96, 1e-3f);
    EXPECT_NEAR(o->Pos.y, 128, 1e-3f);
    o->Update(); // the loop's first barrage starts once the move has completed
    ASSERT_EQ(game->lists.emitters.Count(), 1);
    EXPECT_EQ(game->lists.emitters[0]->Barrage, project.FindMngAs<QD_DANMAK>(guid::DM_FAN3));
    EXPECT_EQ(game->lists.emitters[0]->Bullet, project.FindMngAs<QD_OBJECT>(guid::CH_EBUL_S));
    EXPECT_FLOAT_EQ(game->lists.emitters[0]->Y, 8);
    EXPECT_EQ(g_RuntimeError.Kind, -1);
}

TEST_F(DemoInterpreter, FighterFiresThreeBarragesOfThreeVolleysOfThree) {
    ZT_OBJECT* o = Place(guid::CH_FIGHTER, 96, -32);
    ASSERT_NE(o, nullptr);
    const QD_OBJECT* bullet = project.FindMngAs<QD_OBJECT>(guid::CH_EBUL_S);
    std::int32_t barrages = 0;
    // As the game step does: the emitters, then the finished and released go, then the fighter.
    for (std::int32_t step = 0; step < 600; ++step) {
        for (ZT_DANMAK* d : game->lists.emitters) {
            d->Update();
        }
        game->lists.emitters.RemoveIf([](ZT_DANMAK* d) {
            if (!d->Released || !d->Finished) {
                return false;
            }
            delete d;
            return true;
        });
        const std::int32_t before = game->lists.emitters.Count();
        o->Update();
        barrages += game->lists.emitters.Count() > before ? 1 : 0;
    }
    std::int32_t bullets = 0;
    for (const ZT_OBJECT* b : game->lists.objects) {
        bullets += b->Def == bullet ? 1 : 0;
    }
    EXPECT_EQ(barrages, 3);
    EXPECT_EQ(bullets, 27);
    EXPECT_FLOAT_EQ(o->Vel.y, 3.0f) << "it flies off after the third";
    EXPECT_EQ(g_RuntimeError.Kind, -1);
}

} // namespace demo_interpreter_test
