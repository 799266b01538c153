// Crafted copies of the demo whose data once crashed the game or exhausted memory while it played,
// each played with the autopilot through a short title and up to 540 steps of the stage: the step
// count is reached and the bound holds where the data would have broken it.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "QD/qd_object.hpp"
#include "QD/qd_object_eff.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_object_eff.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "tests/support/hostile_demo.hpp"
#include "tools/runner/autopilot.hpp"
#include "tools/runner/game_runner.hpp"

namespace hostile_data_run_test {

// The title lasts 20 frames, where the autopilot's lasts 60 (autopilot.hpp): its frames are
// shifted by an even count, which keeps the parity its taps go by. Every case's objects come on at
// the title's second frame, and the pools of those that fill them are full by its thirteenth: the
// title's frames after those repeat them. The stage then plays as it did after the autopilot's.
constexpr std::int32_t kTitleFrames = 20;
constexpr std::int32_t kAutopilotShift = 60 - kTitleFrames;
constexpr std::int32_t kStageFrames = 540;

const ZT_OBJECT* Ship(runner::GameRunner& run) {
    for (const ZT_OBJECT* o : run.Game().lists.objects) {
        if (o->Def != nullptr && o->Def->GUID == demogame::guid::CH_SHIP) {
            return o;
        }
    }
    return nullptr;
}

std::int32_t Fixtures(const ZT_OBJECT& ship) {
    std::int32_t n = 0;
    for (const b2Fixture* f = ship.Body->B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        ++n;
    }
    return n;
}

// What each case checks on the ship once stage play has begun, and on every frame.
struct Check {
    std::function<void(const ZT_OBJECT& ship)> ship;
    std::function<void(const runner::FrameLine& line)> frame;
    std::int32_t stageFrames = kStageFrames; // played after the title's kTitleFrames
    std::function<void(const ZT_GAME& game)> game = {}; // after every frame
};

void GridAtTheBound(const ZT_OBJECT& ship) {
    ASSERT_GT(ship.Effects.Count(), 0);
    EXPECT_EQ(ship.Effects[0]->divX, QD_OBJECT_EFF::kMaxDivisions);
    EXPECT_EQ(ship.Effects[0]->divY, QD_OBJECT_EFF::kMaxDivisions);
    EXPECT_EQ(ship.Effects[0]->grid.size(),
              static_cast<std::size_t>((QD_OBJECT_EFF::kMaxDivisions + 1) * (QD_OBJECT_EFF::kMaxDivisions + 1)));
}

// A frame check: past stage frame `after`, more than `live` objects are live.
std::function<void(const runner::FrameLine& line)> LiveAfter(std::int32_t after, std::int32_t live, const char* why) {
    return [after, live, why](const runner::FrameLine& line) {
        if (line.scene == ZT_SCENE::Stage && line.stageFrame > after) {
            ASSERT_GT(line.live, live) << why;
        }
    };
}

// The body of 200 circles whose filter the scripts change at every cell: changed, on every
// fixture, and once a step at most.
void FilterChangedOnceAStep(const ZT_GAME& game) {
    if (game.scene.current != ZT_SCENE::Stage || game.stage.frame < 10 || game.stage.physics == nullptr) {
        return;
    }
    ASSERT_LE(game.stage.physics->Refiltered(), 200);
    for (const ZT_OBJECT* o : game.lists.objects) {
        if (o->Body != nullptr && o->Def->shapes.Count() == 200) {
            ASSERT_EQ(Fixtures(*o), 200);
            for (const b2Fixture* f = o->Body->B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
                ASSERT_NE(f->GetFilterData().groupIndex, 0) << "changed from the character's";
            }
            return;
        }
    }
    FAIL() << "the body is on the stage";
}

// The two bodies of 110 circles made at one point: the second one's fixtures would pair there
// with the first's, each pair walking the contacts made before it, half a second of the step: it
// is made without them. A filter set to the value it has lists nothing again.
std::function<void(const ZT_GAME& game)> TwoBodiesOneWithFixtures(bool alike) {
    return [alike](const ZT_GAME& game) {
        if (game.scene.current != ZT_SCENE::Stage || game.stage.frame < 10 || game.stage.physics == nullptr) {
            return;
        }
        std::int32_t bodies = 0;
        std::int32_t fixtures = 0;
        for (const ZT_OBJECT* o : game.lists.objects) {
            if (o->Body != nullptr && o->Def->shapes.Count() == 110) {
                ++bodies;
                fixtures += Fixtures(*o);
            }
        }
        ASSERT_EQ(bodies, 2);
        ASSERT_EQ(fixtures, 110);
        ASSERT_GT(game.budget.Refusals(ZT_RUN_PHYSICS), 0);
        if (alike) {
            ASSERT_EQ(game.stage.physics->Refiltered(), 0);
        }
        ASSERT_LE(game.budget.SpentWork() + game.budget.StepWork(), ZT_RUN_BUDGET::kStepWork);
    };
}

// The spiked square of density 1 whose script asks for 3 every frame keeps 1, and turns.
void SpikedSquareKeepsItsDensity(const ZT_GAME& game) {
    if (game.scene.current != ZT_SCENE::Stage || game.stage.frame < 10) {
        return;
    }
    for (const ZT_OBJECT* o : game.lists.objects) {
        if (o->Body != nullptr && o->Def->shapes.Count() == 1 && o->Def->shapes[0].SX[0] == 784520) {
            ASSERT_EQ(Fixtures(*o), 1);
            ASSERT_EQ(o->Body->B2Body->GetFixtureList()->GetDensity(), 1.0f);
            ASSERT_GT(o->Body->B2Body->GetInertia(), 0.0f);
            return;
        }
    }
    FAIL() << "the body is on the stage";
}

// The run-time budget's step work and bytes hold.
void WithinBudget(const ZT_GAME& game) {
    ASSERT_LE(game.budget.SpentWork(), ZT_RUN_BUDGET::kStepWork);
    ASSERT_LE(game.budget.SpentBytes(), ZT_RUN_BUDGET::kBytes);
}

const std::map<std::string, Check>& Checks() {
    static const std::map<std::string, Check> checks = {
        {"effect_grid_wraps", {GridAtTheBound, {}}},
        {"effect_grid_negative", {GridAtTheBound, {}}},
        {"effect_grid_huge", {GridAtTheBound, {}}},
        // The box of negative width and the clockwise triangle are kept, turned round.
        {"physics_degenerate_shapes",
         {[](const ZT_OBJECT& ship) {
              ASSERT_NE(ship.Body, nullptr);
              EXPECT_EQ(Fixtures(ship), 2);
              EXPECT_GT(ship.Body->B2Body->GetMass(), 0.0f);
          },
          {}}},
        {"physics_far_tiny_shape",
         {[](const ZT_OBJECT& ship) {
              ASSERT_NE(ship.Body, nullptr);
              EXPECT_EQ(Fixtures(ship), 0);
          },
          {}}},
        // The spiked square is left out at density 3, as a shape too small for its distance.
        {"physics_spiked_square_at_density_3",
         {[](const ZT_OBJECT& ship) {
              ASSERT_NE(ship.Body, nullptr);
              EXPECT_EQ(Fixtures(ship), 0);
          },
          {}}},
        {"physics_spiked_square_made_denser", {{}, {}, 140, SpikedSquareKeepsItsDensity}},
        {"physics_huge_density",
         {[](const ZT_OBJECT& ship) {
              ASSERT_NE(ship.Body, nullptr);
              ASSERT_EQ(Fixtures(ship), 1);
              EXPECT_EQ(ship.Body->B2Body->GetFixtureList()->GetDensity(), 1.0e6f);
          },
          {}}},
        // The body of 17,000 circles at one point is made without them: their pairs alone would
        // cost the broad phase seconds and its pair buffer gigabytes every step.
        {"physics_body_of_17000_circles",
         {[](const ZT_OBJECT& ship) {
              ASSERT_NE(ship.Body, nullptr);
              EXPECT_EQ(Fixtures(ship), 0);
          },
          {},
          140}},
        {"physics_filter_changes_at_every_cell", {{}, {}, 140, FilterChangedOnceAStep}},
        {"physics_two_bodies_refiltered_each_step", {{}, {}, 140, TwoBodiesOneWithFixtures(false)}},
        {"physics_two_bodies_filter_set_alike", {{}, {}, 140, TwoBodiesOneWithFixtures(true)}},
        // Full pools from the stage's fifth step on: 60 steps are enough, and each is slow.
        {"every_cost_at_once", {{}, LiveAfter(30, 5000, "the copies fill the pools"), 60}},
        // Ten objects append an emitter and a formation at a thousand cells a step each: both
        // lists stop where the budget does, and the game plays on.
        {"emitters_and_formations_at_every_cell",
         {{},
          {},
          kStageFrames,
          [](const ZT_GAME& game) {
              WithinBudget(game);
              ASSERT_EQ(game.lists.emitters.Count(), game.budget.Entries(ZT_RUN_EMITTERS));
              ASSERT_EQ(static_cast<std::int64_t>(game.stage.pendingFormations.size()),
                        game.budget.Entries(ZT_RUN_FORMATIONS));
              ASSERT_LE(game.lists.emitters.Count(), ZT_RUN_BUDGET::kStepWork / ZT_RUN_BUDGET::kEmitterWork);
          }}},
        // The runner decodes no picture: its game is the player's, which refuses these.
        {"six_banks_of_a_huge_picture",
         {[](const ZT_OBJECT& ship) {
              const auto* sprite = ship.Game->project->FindMngAs<QD_SPRITE>(demogame::guid::SPR_MAIN);
              for (std::int32_t b = 2; b < QD_SPRITE::kBankCount; ++b) {
                  EXPECT_FALSE(sprite->Bank(b).IsDecoded()) << b;
              }
          },
          {}}},
        // The pool is full of children from stage frame 100 on.
        {"children_of_one_parent",
         {{}, LiveAfter(150, 10000, "the children fill the pool"), 240}},
        // Every script asks for 16 x 999 cells: the step's limit holds (checked for every case),
        // and the copies' scripts still take their turns, each making two more (checked from the
        // stage's 101st step to its 110th).
        {"script_loops_fill_pools", {{}, LiveAfter(100, 10000, "the copies go on filling the pools"), 110}},
        // The same loops correcting the screen's width or clearing the rankings at every cell:
        // each costly cell is charged what it costs, and the step's limit holds. Every step of the
        // clears takes the step's whole limit, and their copies add some 26 a step from the
        // stage's start: 40 steps show both.
        {"screen_width_corrected_at_every_cell", {{}, LiveAfter(100, 10000, "the copies go on filling the pools"), 110}},
        {"rankings_cleared_at_every_cell", {{}, LiveAfter(30, 700, "the copies' scripts take their turns"), 40}},
        // The script loops whose cells flip the sizes, restart the music and append emitters and
        // formations: the pools fill (past 6,000 from the stage's 100th step; checked to its
        // 110th), a step remakes and opens at most once, the lists stay in the budget.
        {"everything_asks_at_once",
         {{},
          LiveAfter(100, 6000, "the copies go on filling the pools"),
          110,
          [](const ZT_GAME& game) {
              WithinBudget(game);
              ASSERT_LE(game.deferred.most.playTargets, 1);
              ASSERT_LE(game.deferred.most.screenModes, 1);
              ASSERT_LE(game.deferred.most.musicOpens, 1);
          }}},
        // The title finds no demo that loads, every step, and the autopilot starts the game.
        {"damaged_demos", {{}, {}}},
        // Kills add nothing; only items (which know no cap) add to the score.
        {"negative_score_cap", {{}, [](const runner::FrameLine& line) { ASSERT_GE(line.score, 0); }}},
    };
    return checks;
}

class RunnerOnHostileData : public testing::TestWithParam<hvn::test::HostileDemo> {};

TEST_P(RunnerOnHostileData, PlaysTheStageWithinTheBounds) {
    const hvn::test::HostileDemo& demo = GetParam();
    const Check& check = Checks().at(demo.name);
    runner::RunnerOptions options;
    options.archive = hvn::test::WriteHostileDemo(std::filesystem::current_path() / demo.name, demo);
    options.saveFolder = "saves";
    runner::GameRunner run(options);
    bool shipSeen = false;
    for (std::int32_t f = 0; f < kTitleFrames + check.stageFrames; ++f) {
        const ZT_GAME& game = run.Game();
        const runner::FrameLine line =
            run.Frame(runner::AutopilotWord(f + kAutopilotShift, {game.scene.current, game.stage.frame,
                                                                   game.continueScreen.showing}));
        ASSERT_EQ(line.frame, f);
        ASSERT_LT(run.Game().scriptWork.CellsThisStep(), ZT_SCRIPT_WORK::kStepCells + ZT_SCRIPT_WORK::kCrossingCells);
        if (check.frame) {
            check.frame(line);
        }
        if (check.game) {
            check.game(run.Game());
            ASSERT_FALSE(HasFatalFailure()) << "frame " << f;
        }
        const ZT_OBJECT* ship = Ship(run);
        if (!shipSeen && ship != nullptr && line.scene == ZT_SCENE::Stage) {
            shipSeen = true;
            if (check.ship) {
                check.ship(*ship);
            }
        }
    }
    EXPECT_TRUE(shipSeen) << "the autopilot reaches stage play";
}

std::string CaseName(const testing::TestParamInfo<hvn::test::HostileDemo>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(RunTime, RunnerOnHostileData, testing::ValuesIn(hvn::test::RunTimeHostileDemos()), CaseName);

} // namespace hostile_data_run_test
