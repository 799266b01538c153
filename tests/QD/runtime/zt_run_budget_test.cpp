// The run-time budget: crafted characters whose parts would cost a step seconds or the game
// gigabytes are made without those parts, ordinary ones are never refused, and what objects hold
// comes back when they go.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "QD/qd_object_eff.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/runtime/zt_run_budget.hpp"
#include "runtime_fixture.hpp"
#include "tests/framework/media/test_engine.hpp"

namespace zt_run_budget_test {

std::int32_t FixturesOf(const ZT_OBJECT& o) {
    std::int32_t n = 0;
    if (o.Body != nullptr && o.Body->B2Body != nullptr) {
        for (const b2Fixture* f = o.Body->B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            ++n;
        }
    }
    return n;
}

// The fixture's helpers are public: the crafted rows below use them.
class RunBudgetTest : public RuntimeTest {
public:
    using RuntimeTest::Character;
    using RuntimeTest::game;
    using RuntimeTest::project;
    using RuntimeTest::Spawn;

    RunBudgetTest() { game->stage.physics = std::make_unique<ZT_PHYSICS>(game.get(), project); }
    ~RunBudgetTest() override {
        game->Cleanup();
        game->stage.physics.reset();
    }

    // Pools of `normal` and `critical` slots (each 10 to 10000).
    void Pools(std::int32_t normal, std::int32_t critical) {
        game->Cleanup();
        game->stage.physics.reset();
        project.MAXNORMAL = normal;
        project.MAXCRITICAL = critical;
        game = std::make_unique<ZT_GAME>(project);
        game->stage.physics = std::make_unique<ZT_PHYSICS>(game.get(), project);
    }
    void AddEffects(QD_OBJECT& def, std::int32_t count, std::int32_t divisions) {
        for (std::int32_t i = 0; i < count; ++i) {
            auto effect = QD_OBJECT_EFF::Create(QD_OBJECT_EFF::kRasX);
            effect->divX = effect->divY = divisions;
            def.effects.push_back(std::move(effect));
        }
    }
    void AddJoints(QD_OBJECT& def, std::int32_t count, std::int32_t control) {
        def.ATTRIB |= ZT_ATTR_JOINTS;
        def.BORN.CONTROL = control;
        def.BORN.joints.assign(static_cast<std::size_t>(count), QD_OBJECT_JOINT{});
    }
    void AddCircles(QD_OBJECT& def, std::int32_t count, std::int32_t radius) {
        def.B2_ENABLE = true;
        for (std::int32_t i = 0; i < count; ++i) {
            QD_OBJECT_SHAPE s;
            s.TYPE = QD_OBJECT_SHAPE::kCircle;
            s.SX[0] = radius;
            def.shapes.Add(s);
        }
    }
    // A character over a pattern of the fixture's sprite with `boxes` square boxes of `side`
    // pixels to attack (and, with `defend`, as many to defend) with, divided into cells.
    QD_OBJECT& BoxCharacter(std::int32_t boxes, float side, bool defend = true) {
        QD_SPRITE_PATTERN p = MakePattern(side, side, side / 2, side / 2);
        for (std::int32_t i = 0; i < boxes; ++i) {
            p.att.push_back({-side / 2, -side / 2, side, side});
            if (defend) {
                p.def.push_back({-side / 2, -side / 2, side, side});
            }
        }
        QD_DivideBoxes(p.att, p.attDivided);
        QD_DivideBoxes(p.def, p.defDivided);
        p.useDivided = true;
        sprite.patterns.push_back(std::move(p));
        QD_OBJECT& def = Character(ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE);
        def.PARAM[0] = static_cast<std::int32_t>(sprite.patterns.size());
        return def;
    }
    // One frame of the bodies: each takes its object's pose (a first sync, then a push), then the
    // world steps.
    void Frame() {
        for (ZT_OBJECT* o : game->lists.objects) {
            o->SyncWorld();
            o->Body->Sync();
            o->Body->Push();
        }
        game->stage.physics->Step();
    }
    // The budget stays within its limits whatever was asked: the world's contacts among them.
    void ExpectWithinLimits() const {
        EXPECT_EQ(game->budget.Contacts(), game->stage.physics->World().GetContactCount());
        EXPECT_LE(game->budget.SpentWork(), ZT_RUN_BUDGET::kStepWork);
        EXPECT_LE(game->budget.SpentBytes(), ZT_RUN_BUDGET::kBytes);
    }
    void ExpectNoRefusal() const {
        for (std::int32_t k = 0; k < ZT_RUN_KINDS; ++k) {
            EXPECT_EQ(game->budget.Refusals(static_cast<ZT_RUN_KIND>(k)), 0) << "kind " << k;
        }
    }
    // The pairs among bodies' own fixtures, from what the live bodies' physics charges hold.
    std::int64_t OwnPairsCharged() const {
        const std::int64_t work = game->budget.Spent(ZT_RUN_PHYSICS).work;
        return (work - game->budget.Fixtures() * ZT_RUN_BUDGET::kFixtureWork) / ZT_RUN_BUDGET::kOwnPairWork;
    }
    void ExpectNothingHeld() const {
        EXPECT_EQ(game->budget.SpentWork(), 0);
        EXPECT_EQ(game->budget.SpentBytes(), 0);
        EXPECT_EQ(game->budget.Fixtures(), 0);
        EXPECT_EQ(game->budget.Pairs(), 0);
        EXPECT_EQ(game->budget.Contacts(), 0);
    }
};

// ---- crafted characters, one kind a row: the object is made without the part it cannot pay for

struct CraftedRow {
    const char* name;
    ZT_RUN_KIND kind;
    // Makes the character, spawns what the row needs and checks the objects made.
    std::function<void(RunBudgetTest&)> run;
};

void PrintTo(const CraftedRow& row, std::ostream* out) { *out << row.name; }

class CraftedCharacters : public RunBudgetTest, public testing::WithParamInterface<CraftedRow> {};

const CraftedRow kCrafted[] = {
    {"EightThousandEffectGrids", ZT_RUN_EFFECTS,
     [](RunBudgetTest& c) {
         QD_OBJECT& def = c.Character();
         c.AddEffects(def, 8000, QD_OBJECT_EFF::kMaxDivisions);
         ZT_OBJECT* o = c.Spawn(def, 100, 100);
         ASSERT_NE(o, nullptr) << "the object is made";
         EXPECT_EQ(o->Effects.Count(), 0) << "without its 8,001 grids of 4,225 vertices";
     }},
    {"TwoBodiesOfThreeHundredOverlappingCircles", ZT_RUN_PHYSICS,
     [](RunBudgetTest& c) {
         QD_OBJECT& def = c.Character();
         c.AddCircles(def, 300, 256);
         ZT_OBJECT* first = c.Spawn(def, 100, 100);
         ZT_OBJECT* second = c.Spawn(def, 100, 100);
         ASSERT_NE(first, nullptr);
         ASSERT_NE(second, nullptr);
         ASSERT_NE(second->Body, nullptr) << "the body is made";
         EXPECT_EQ(FixturesOf(*first) + FixturesOf(*second), 300) << "one body's 300 x 300 pairs are not";
         EXPECT_LE(c.game->budget.Pairs() * ZT_RUN_BUDGET::kMeetingPairWork, ZT_RUN_BUDGET::kStepWork);
     }},
    // As many fixtures as a step's work pays for, in one body: the broad phase lists their 144 M
    // pairs among themselves whenever they move.
    {"OneBodyOfSeventeenThousandCirclesAtOnePoint", ZT_RUN_PHYSICS,
     [](RunBudgetTest& c) {
         QD_OBJECT& def = c.Character();
         c.AddCircles(def, 17000, 16);
         ZT_OBJECT* o = c.Spawn(def, 100, 100);
         ASSERT_NE(o, nullptr);
         ASSERT_NE(o->Body, nullptr) << "the body is made";
         EXPECT_EQ(FixturesOf(*o), 0) << "without its fixtures";
     }},
    // A character that copies itself fills the pool with small bodies at one point: every pair of
    // them touches, and 10,000 make 50 M contacts a step. Wherever they are made, any two may meet:
    // their pairs' broad-phase work bounds the bodies with fixtures; placed at one point, the
    // pairs they list there bound them further, and the contacts the step makes stay within it.
    {"APileOfTenThousandOneCircleBodies", ZT_RUN_PHYSICS,
     [](RunBudgetTest& c) {
         c.Pools(ZT_GAME::kMaxPool, 10);
         QD_OBJECT& def = c.Character();
         c.AddCircles(def, 1, 16);
         std::int32_t withFixtures = 0;
         for (std::int32_t i = 0; i < ZT_GAME::kMaxPool; ++i) {
             ZT_OBJECT* o = c.Spawn(def, 100, 100);
             ASSERT_NE(o, nullptr) << "every object is made";
             ASSERT_NE(o->Body, nullptr) << "with its body";
             withFixtures += FixturesOf(*o);
         }
         EXPECT_GT(withFixtures, 500);
         EXPECT_LE(c.game->budget.Pairs() * ZT_RUN_BUDGET::kMeetingPairWork, ZT_RUN_BUDGET::kStepWork)
             << "the pile's pairs stay within a step's work";
         c.Frame();
         std::int32_t placed = 0;
         for (const ZT_OBJECT* o : c.game->lists.objects) {
             placed += FixturesOf(*o);
         }
         EXPECT_LT(placed, withFixtures) << "the pairs listed where they are placed are paid too";
         EXPECT_GT(c.game->stage.physics->World().GetContactCount(), 0);
     }},
    // Two bodies made in one step and placed at one point: the second one's fixtures would pair
    // there with the first's, each pair walking the contact list the pairs before it made (73 M
    // entries, half a second of the world's step). It is placed without them.
    {"TwoBodiesOfOneHundredTenCirclesPlacedAtOnePoint", ZT_RUN_PHYSICS,
     [](RunBudgetTest& c) {
         QD_OBJECT& def = c.Character();
         c.AddCircles(def, 110, 16);
         ZT_OBJECT* first = c.Spawn(def, 100, 100);
         ZT_OBJECT* second = c.Spawn(def, 100, 100);
         ASSERT_NE(first, nullptr);
         ASSERT_NE(second, nullptr);
         for (ZT_OBJECT* o : {first, second}) {
             o->SyncWorld();
             o->Body->Sync();
         }
         c.game->stage.physics->Step();
         EXPECT_EQ(FixturesOf(*first), 110);
         EXPECT_EQ(FixturesOf(*second), 0) << "without its fixtures";
         EXPECT_FLOAT_EQ(second->Body->B2Body->GetPosition().x * ZT_PHYSICS::kPixelsPerMetre, 100.0f);
         EXPECT_EQ(c.game->budget.Fixtures(), 110) << "whose charge is given back";
         EXPECT_EQ(c.game->budget.Pairs(), 0);
         EXPECT_EQ(c.game->stage.physics->World().GetContactCount(), 0);
     }},
    // The solver's iterations multiply every contact's work: 200 small bodies placed 8 pixels
    // apart, each overlapping some fifty others, make the contacts the budget has room for (about
    // 780 at 200 iterations) and pass through the rest; every body keeps its fixture.
    {"ContactsOfAWorldOfTwoHundredIterations", ZT_RUN_CONTACTS,
     [](RunBudgetTest& c) {
         c.project.VELOCITYIT = 100;
         c.project.POSITIONIT = 100;
         c.Pools(ZT_GAME::kMaxPool, 10);
         EXPECT_EQ(c.game->budget.PairWork(), ZT_RUN_BUDGET::kPairWork * 200 / ZT_RUN_BUDGET::kPairIterations);
         QD_OBJECT& def = c.Character();
         c.AddCircles(def, 1, 16);
         for (std::int32_t i = 0; i < 200; ++i) {
             ASSERT_NE(c.Spawn(def, 100.0f + 8.0f * static_cast<float>(i % 20), 100.0f + 8.0f * static_cast<float>(i / 20)),
                       nullptr);
         }
         c.Frame();
         std::int32_t withFixtures = 0;
         for (const ZT_OBJECT* o : c.game->lists.objects) {
             withFixtures += FixturesOf(*o);
         }
         EXPECT_EQ(withFixtures, 200);
         const std::int64_t contacts = c.game->stage.physics->World().GetContactCount();
         EXPECT_GT(contacts, 500);
         EXPECT_LE(c.game->budget.SpentWork(), ZT_RUN_BUDGET::kStepWork) << "the contacts among it";
         c.Frame();
         EXPECT_GE(c.game->stage.physics->World().GetContactCount(), contacts) << "the contacts made are kept";
     }},
    {"SixtyHitBoxesOf4096OnOnePattern", ZT_RUN_HIT_CELLS,
     [](RunBudgetTest& c) {
         QD_OBJECT& def = c.BoxCharacter(60, 4096.0f, false);
         for (std::int32_t i = 0; i < 4; ++i) {
             ZT_OBJECT* o = c.Spawn(def, 100, 100);
             ASSERT_NE(o, nullptr);
             ASSERT_TRUE(o->Update());
             EXPECT_EQ(o->AttackSet.Boxes.Count(), 60) << "the stored boxes, not their 4 M cells";
         }
     }},
    {"InverseChainOf65536Joints", ZT_RUN_JOINTS,
     [](RunBudgetTest& c) {
         QD_OBJECT& def = c.Character();
         c.AddJoints(def, 65536, ZT_JOINTSET::kInverse);
         ZT_OBJECT* o = c.Spawn(def, 100, 100);
         ASSERT_NE(o, nullptr) << "the object is made";
         ASSERT_EQ(o->Joints, nullptr) << "without the chain of 4.3e9 joint steps a frame";
         ASSERT_TRUE(o->Update());
     }},
};

TEST_P(CraftedCharacters, AreMadeWithoutThePartTheBudgetCannotPay) {
    const CraftedRow& row = GetParam();
    row.run(*this);
    EXPECT_GT(game->budget.Refusals(row.kind), 0);
    ExpectWithinLimits();
    game->Cleanup();
    ExpectNothingHeld();
}

INSTANTIATE_TEST_SUITE_P(RunBudget, CraftedCharacters, testing::ValuesIn(kCrafted),
                         [](const testing::TestParamInfo<CraftedRow>& info) { return std::string(info.param.name); });

// ---- ordinary content

TEST_F(RunBudgetTest, BothFullPoolsOfOrdinaryObjectsAreNeverRefused) {
    Pools(ZT_GAME::kMaxPool, ZT_GAME::kMaxPool);
    // Three 24-pixel boxes to attack and defend with: 54 cells, copied for free.
    QD_OBJECT& bullet = BoxCharacter(3, 24.0f);
    QD_OBJECT& important = BoxCharacter(3, 24.0f);
    important.ATTRIB |= ZT_ATTR_IMPORTANT;
    for (std::int32_t i = 0; i < 2 * ZT_GAME::kMaxPool; ++i) {
        ZT_OBJECT* o = Spawn(i % 2 == 0 ? bullet : important, static_cast<float>(i % 300), static_cast<float>(i % 400));
        ASSERT_NE(o, nullptr) << i;
        ASSERT_TRUE(o->Update());
        ASSERT_EQ(o->AttackSet.Boxes.Count(), 9 * 3);
    }
    ExpectNoRefusal();
    EXPECT_EQ(game->budget.SpentWork(), 0) << "within the free allowance";
}

TEST_F(RunBudgetTest, OrdinaryCostlyPartsAreChargedAndPaid) {
    // A boss of two large boxes, an effect over 16 x 16 divisions, a chain of 32 joints and a
    // body of eight shapes, ten of them (their 2,880 pairs of fixtures are paid too); a bomb of a
    // 160-pixel box (400 cells), fifty of them.
    QD_OBJECT& boss = BoxCharacter(2, 96.0f);
    AddEffects(boss, 4, 16);
    AddJoints(boss, 32, ZT_JOINTSET::kInverse);
    AddCircles(boss, 8, 16);
    QD_OBJECT& bomb = BoxCharacter(1, 160.0f);
    Pools(ZT_GAME::kMaxPool, 10);
    std::int64_t jointSteps = 0;
    for (std::int32_t i = 0; i < 50; ++i) {
        for (QD_OBJECT* def : {&boss, &bomb}) {
            if (def == &boss && i >= 10) {
                continue;
            }
            ZT_OBJECT* o = Spawn(*def, 100, 100);
            ASSERT_NE(o, nullptr);
            ASSERT_TRUE(o->Update());
            EXPECT_GT(o->AttackSet.Boxes.Count(), 100);
            if (o->Joints != nullptr) {
                jointSteps += ZT_RUN_BUDGET::JointSteps(o->Joints->Control, o->Joints->Joints.size());
            }
        }
    }
    ExpectNoRefusal();
    for (std::int32_t k = 0; k < ZT_RUN_OBJECT_KINDS; ++k) {
        EXPECT_GT(game->budget.Spent(static_cast<ZT_RUN_KIND>(k)).work, 0) << "kind " << k;
    }
    EXPECT_EQ(jointSteps, 10 * 32 * 32);
}

// Pairs are counted as Box2D's broad phase can list them: between every two fixtures of two bodies,
// and among each body's own. The bodies are apart, and from the origin, where their first sync
// takes them (this fixture's objects work out their world pose later in the update), each at its
// place before the next is made: what overlapping bodies pay is another test's.
TEST_F(RunBudgetTest, BodiesChargeThePairsAmongTheirOwnFixtures) {
    struct Body {
        std::int32_t circles;
        std::int64_t pairs, ownPairs; // the budget's counts once it is made
    };
    const Body bodies[] = {{1, 0, 0}, {8, 8, 28}, {300, 8 + 9 * 300, 44'878}, {2, 2708 + 309 * 2, 44'879}};
    std::vector<ZT_OBJECT*> made;
    for (const Body& b : bodies) {
        QD_OBJECT& def = Character();
        AddCircles(def, b.circles, 16);
        made.push_back(Spawn(def, 1000.0f * static_cast<float>(made.size() + 1), 100));
        ASSERT_NE(made.back(), nullptr);
        ASSERT_TRUE(made.back()->Update());
        EXPECT_EQ(FixturesOf(*made.back()), b.circles);
        EXPECT_EQ(game->budget.Pairs(), b.pairs) << b.circles;
        EXPECT_EQ(OwnPairsCharged(), b.ownPairs) << b.circles;
    }
    ExpectNoRefusal();
    EXPECT_EQ(game->budget.Spent(ZT_RUN_PHYSICS).work,
              311 * ZT_RUN_BUDGET::kFixtureWork + 44'879 * ZT_RUN_BUDGET::kOwnPairWork);
    game->Unlist(made[2]);
    game->FreeObject(made[2]);
    EXPECT_EQ(game->budget.Pairs(), 8 + 2 + 16);
    EXPECT_EQ(OwnPairsCharged(), 29);
}

// A character's effect settings are walked at its first object only, whether the budget pays
// for them or not: a list of 65,536 was walked again for every object made.
TEST_F(RunBudgetTest, EffectSettingsAreWalkedOncePerCharacter) {
    QD_OBJECT& refused = Character();
    AddEffects(refused, 8000, QD_OBJECT_EFF::kMaxDivisions);
    QD_OBJECT& paid = Character();
    AddEffects(paid, 3, 4);
    paid.effects[0]->enabled = false; // a base grid and two kind objects of 5 x 5 vertices
    for (std::int32_t i = 0; i < 3; ++i) {
        ZT_OBJECT* big = Spawn(refused, 100, 100);
        ZT_OBJECT* small = Spawn(paid, 100, 100);
        ASSERT_NE(big, nullptr);
        ASSERT_NE(small, nullptr);
        EXPECT_EQ(big->Effects.Count(), 0);
        EXPECT_EQ(small->Effects.Count(), 3);
        EXPECT_EQ(small->Charge.held[ZT_RUN_EFFECTS].work, 75 * ZT_RUN_BUDGET::kEffectVertexWork);
    }
    EXPECT_EQ(game->budget.EffectSettingsWalked(), 8003);

    paid.Clear(); // as a new load does
    AddEffects(paid, 1, 4);
    ZT_OBJECT* reloaded = Spawn(paid, 100, 100);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Charge.held[ZT_RUN_EFFECTS].work, 50 * ZT_RUN_BUDGET::kEffectVertexWork);
    EXPECT_EQ(game->budget.EffectSettingsWalked(), 8004);
}

// ---- what objects hold comes back

TEST_F(RunBudgetTest, FreedObjectsGiveTheirChargesBack) {
    QD_OBJECT& def = BoxCharacter(4, 256.0f);
    AddEffects(def, 8, 64);
    AddJoints(def, 100, ZT_JOINTSET::kTrace);
    AddCircles(def, 20, 16);
    // A long game: many more spawns than the budget holds at once, each freed in turn.
    for (std::int32_t round = 0; round < 50; ++round) {
        std::vector<ZT_OBJECT*> live;
        for (std::int32_t i = 0; i < 5; ++i) {
            ZT_OBJECT* o = Spawn(def, 100.0f * static_cast<float>(i + 1), 0); // apart, and from the origin
            ASSERT_NE(o, nullptr);
            ASSERT_TRUE(o->Update());
            live.push_back(o);
        }
        for (ZT_OBJECT* o : live) {
            ASSERT_EQ(o->Effects.Count(), 9) << "round " << round;
            ASSERT_NE(o->Joints, nullptr);
            ASSERT_EQ(FixturesOf(*o), 20);
            ASSERT_EQ(o->AttackSet.Boxes.Count(), 4 * 32 * 32);
            game->Unlist(o);
            game->FreeObject(o);
        }
        ExpectNothingHeld();
    }
    ExpectNoRefusal();
}

TEST_F(RunBudgetTest, APatternChangeGivesBackTheOldCellsAndChargesTheNew) {
    QD_OBJECT& def = BoxCharacter(1, 160.0f);          // 400 cells
    const QD_OBJECT& small = BoxCharacter(1, 8.0f);     // 1 cell
    const std::int32_t smallPattern = small.PARAM[0];
    ZT_OBJECT* o = Spawn(def, 0, 0);
    ASSERT_TRUE(o->Update());
    const std::int64_t charged = (2 * 400 - ZT_RUN_BUDGET::kFreeCells) * ZT_RUN_BUDGET::kCellWork;
    EXPECT_EQ(game->budget.Spent(ZT_RUN_HIT_CELLS).work, charged);
    o->PatternCode = smallPattern;
    ASSERT_TRUE(o->Update());
    EXPECT_EQ(game->budget.Spent(ZT_RUN_HIT_CELLS).work, 0);
    o->Attrib &= ~(ZT_ATTR_ATTACK | ZT_ATTR_DEFENCE);
    o->PatternCode = def.PARAM[0];
    ASSERT_TRUE(o->Update());
    EXPECT_EQ(game->budget.Spent(ZT_RUN_HIT_CELLS).work, 0) << "an object that builds no sets copies nothing";
}

TEST_F(RunBudgetTest, JointStepsAStepFollowTheControl) {
    struct Case {
        std::int32_t control;
        std::int64_t steps;
    };
    for (const Case c : {Case{ZT_JOINTSET::kInverse, 20 * 20}, Case{ZT_JOINTSET::kForward, 20},
                         Case{ZT_JOINTSET::kTrace, 20}, Case{ZT_JOINTSET::kDelay, 20}, Case{ZT_JOINTSET::kLinear, 20}}) {
        QD_OBJECT& def = Character();
        AddJoints(def, 20, c.control);
        ZT_OBJECT* o = Spawn(def, 0, 0);
        ASSERT_NE(o->Joints, nullptr);
        EXPECT_EQ(ZT_RUN_BUDGET::JointSteps(o->Joints->Control, o->Joints->Joints.size()), c.steps)
            << "control " << c.control;
        EXPECT_EQ(ZT_RUN_BUDGET::JointCost(def).work - ZT_JOINTSET::TrailLength(def) * ZT_RUN_BUDGET::kTrailPointWork,
                  c.steps * ZT_RUN_BUDGET::kJointStepWork);
    }
}

// ---- bodies listed again: made, moved or refiltered, a body's fixtures pair again with all they
// overlap at the next world step, and Box2D walks a body's contact list for each pair

class ListingTest : public RunBudgetTest {
protected:
    // A body of `circles` circles at (x, 100), taken there (its first sync) by a world step.
    ZT_OBJECT* Placed(std::int32_t circles, float x) {
        QD_OBJECT& def = Character();
        AddCircles(def, circles, 16);
        ZT_OBJECT* o = Spawn(def, x, 100);
        EXPECT_NE(o, nullptr);
        EXPECT_EQ(FixturesOf(*o), circles);
        Frame();
        return o;
    }
    // Adds circles to the body in Box2D itself, where nothing charges them, and puts it at `x`:
    // a pile the budget would not let a game make, to ask more of it.
    static void PileOn(ZT_OBJECT& o, std::int32_t circles, float x) {
        b2CircleShape circle;
        circle.m_radius = 0.5f;
        for (std::int32_t i = 0; i < circles; ++i) {
            o.Body->B2Body->CreateFixture(&circle, 1.0f);
        }
        o.Pos = {x, 100};
        o.Body->B2Body->SetTransform((1.0f / ZT_PHYSICS::kPixelsPerMetre) * b2Vec2(x, 100.0f), 0.0f);
    }
    void AskCategory(ZT_OBJECT& o, std::int32_t category) {
        ZT_BODY_PARAMS p;
        p.Flags = ZT_BODY_PARAMS::kCategory;
        p.Category = category;
        o.Body->SetParams(p);
    }
    static std::uint16_t Category(const ZT_OBJECT& o) {
        return o.Body->B2Body->GetFixtureList()->GetFilterData().categoryBits;
    }
};

// Two bodies of 8 circles at one point, with their 64 contacts: a refilter of one walks its
// contact list once a fixture (8 x 64) and, for each of the 64 pairs the broad phase lists, the
// longer list of the two, grown by the contacts the listing's earlier pairs may make (64 + k).
// A filter set to the value the fixtures have lists nothing and costs nothing.
struct RefilterRow {
    const char* name;
    std::int32_t category;
    std::int32_t refiltered;
    std::int64_t work;
};

void PrintTo(const RefilterRow& row, std::ostream* out) { *out << row.name; }

class Refilters : public ListingTest, public testing::WithParamInterface<RefilterRow> {};

constexpr std::int64_t kEightByEightWalk = 8 * 64 + 64 * 64 + 64 * 63 / 2;
const RefilterRow kRefilters[] = {
    {"ToAnotherCategory", 2, 8,
     kEightByEightWalk * ZT_RUN_BUDGET::kContactVisitWork + 64 * ZT_RUN_BUDGET::kRelistPairWork},
    {"ToTheCategoryItHas", 1, 0, 0},
};

TEST_P(Refilters, PayWhatBox2DWalks) {
    const RefilterRow& row = GetParam();
    ZT_OBJECT* a = Placed(8, 100);
    ZT_OBJECT* b = Placed(8, 100);
    Frame();
    ASSERT_EQ(game->stage.physics->World().GetContactCount(), 64);
    for (std::int32_t step = 0; step < 3; ++step) {
        AskCategory(*b, row.category);
        Frame();
        EXPECT_EQ(game->stage.physics->Refiltered(), row.refiltered) << "step " << step;
        EXPECT_EQ(game->budget.LastStepWork(), row.work) << "step " << step;
        EXPECT_EQ(Category(*b), row.category);
        AskCategory(*b, 1);
        Frame(); // back, at the same cost
        EXPECT_EQ(game->budget.LastStepWork(), row.work) << "step " << step;
    }
    EXPECT_EQ(Category(*a), 1);
    ExpectNoRefusal();
}

INSTANTIATE_TEST_SUITE_P(RunBudget, Refilters, testing::ValuesIn(kRefilters),
                         [](const testing::TestParamInfo<RefilterRow>& info) { return std::string(info.param.name); });

// Two bodies of 40 circles at one point (their 1,600 contacts each walked 1,600 times: 23 M
// units): the change is dropped with one warning, the fixtures keep their filter, and nothing of
// the step is taken. Set to the value it has, nothing is asked of the budget.
TEST_F(ListingTest, AFilterChangeTheBudgetCannotPayIsDropped) {
    hvn::test::LogLines log;
    ZT_OBJECT* a = Placed(40, 100);
    ZT_OBJECT* b = Placed(1, 1000);
    PileOn(*b, 39, 100);
    Frame();
    ASSERT_EQ(game->stage.physics->World().GetContactCount(), 1600);
    for (std::int32_t step = 0; step < 2; ++step) {
        AskCategory(*a, 2);
        Frame();
        EXPECT_EQ(game->stage.physics->Refiltered(), 0);
        EXPECT_EQ(Category(*a), 1);
        EXPECT_EQ(game->budget.LastStepWork(), 0);
    }
    EXPECT_EQ(game->budget.Refusals(ZT_RUN_RELISTS), 2);
    AskCategory(*a, 1);
    Frame();
    EXPECT_EQ(game->budget.Refusals(ZT_RUN_RELISTS), 2) << "the filter it has";
    std::int32_t warnings = 0;
    for (const auto& line : log.lines(hvn::LogKind::Warning)) {
        warnings += line.starts_with(U"The run-time budget refuses physics moves and filter changes") ? 1 : 0;
    }
    EXPECT_EQ(warnings, 1);
    ExpectWithinLimits();
}

// A third body of 40 circles pushed onto that pile would pair with its 80 fixtures, each pair
// walking lists of 1,600 contacts and more: the move is left out and the body stays. Pushed
// where it is, within the boxes Box2D grew around its fixtures, it lists nothing and pays
// nothing; nor does a move within them.
TEST_F(ListingTest, AMoveOntoAPileTheBudgetCannotPayIsLeftOut) {
    ZT_OBJECT* a = Placed(40, 100);
    ZT_OBJECT* b = Placed(1, 1000);
    PileOn(*b, 39, 100);
    ZT_OBJECT* c = Placed(40, 2000);
    Frame();
    EXPECT_EQ(game->budget.LastStepWork(), 0) << "pushed where they are";
    c->Pos = {2001, 100};
    Frame();
    EXPECT_EQ(game->budget.LastStepWork(), 0) << "a pixel, within the grown boxes";
    c->Pos = {100, 100};
    Frame();
    EXPECT_EQ(game->budget.Refusals(ZT_RUN_RELISTS), 1);
    EXPECT_FLOAT_EQ(c->Body->B2Body->GetPosition().x * ZT_PHYSICS::kPixelsPerMetre, 2001.0f) << "left where it was";
    EXPECT_EQ(game->stage.physics->World().GetContactCount(), 1600);
    ExpectWithinLimits();
    static_cast<void>(a);
}

// Box2D grows a moving fixture's box ahead of it by four steps of its motion, and shrinks it,
// listing the fixture again, when the fixture is next moved to where it stands: that listing pays
// too, here one pair and one contact-list entry.
TEST_F(ListingTest, ABoxTheMotionGrewIsListedAgainWhereItStands) {
    Placed(1, 132);
    QD_OBJECT& def = Character();
    AddCircles(def, 1, 16);
    def.B2_PHYSICS = true;
    ZT_OBJECT* d = Spawn(def, 100, 100);
    Frame();
    d->Body->B2Body->SetLinearVelocity(b2Vec2(60.0f, 0.0f)); // a metre a step, onto the other
    Frame();
    ASSERT_EQ(game->stage.physics->World().GetContactCount(), 1);
    d->Body->B2Body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
    d->Body->Scroll(0.0f, 0.0f);
    game->stage.physics->Step();
    EXPECT_EQ(game->budget.LastStepWork(), ZT_RUN_BUDGET::kContactVisitWork + ZT_RUN_BUDGET::kRelistPairWork);
    d->Body->Scroll(0.0f, 0.0f);
    game->stage.physics->Step();
    EXPECT_EQ(game->budget.LastStepWork(), 0) << "its box shrunk";
}

// A stage's level blocks made at once: 40 static bodies of 8 circles, laid out apart or piled at
// one point. Two static bodies never touch, so their pairs hold nothing of the budget, and each is
// listed where it is placed, before the world's step, not at the start point they are made at:
// every block keeps its fixtures. A pile of dynamic bodies still pays for its contacts.
TEST_F(ListingTest, StaticBlocksMadeInOneStepAllKeepTheirFixtures) {
    for (const bool piled : {false, true}) {
        SCOPED_TRACE(piled ? "piled" : "apart");
        Pools(1000, 10);
        QD_OBJECT& def = Character();
        AddCircles(def, 8, 16);
        def.B2_RIGID = 0;
        std::vector<ZT_OBJECT*> blocks;
        for (std::int32_t i = 0; i < 40; ++i) {
            blocks.push_back(Spawn(def, piled ? 100.0f : 100.0f * static_cast<float>(i + 1), 100));
            ASSERT_NE(blocks.back(), nullptr);
        }
        Frame();
        for (const ZT_OBJECT* o : blocks) {
            EXPECT_EQ(FixturesOf(*o), 8);
            EXPECT_FLOAT_EQ(o->Body->B2Body->GetPosition().y * ZT_PHYSICS::kPixelsPerMetre, 100.0f) << "placed";
        }
        EXPECT_EQ(game->budget.Pairs(), 0);
        EXPECT_EQ(game->stage.physics->World().GetContactCount(), 0);
        if (!piled) {
            EXPECT_EQ(game->budget.LastStepWork(), 0) << "nothing where they stand";
        }
        ExpectNoRefusal();
    }
    Pools(1000, 10);
    QD_OBJECT& dynamic = Character();
    AddCircles(dynamic, 8, 16);
    for (std::int32_t i = 0; i < 40; ++i) {
        Spawn(dynamic, 100, 100);
    }
    Frame();
    std::int32_t withFixtures = 0;
    for (const ZT_OBJECT* o : game->lists.objects) {
        withFixtures += FixturesOf(*o);
    }
    EXPECT_LT(withFixtures, 40 * 8) << "their pairs are paid for where they are placed";
    EXPECT_GT(game->budget.Refusals(ZT_RUN_PHYSICS), 0);
    ExpectWithinLimits();
}

// 40 moving bodies of 8 circles made in one step 320 pixels apart, on a ring about a point: every
// one keeps its fixtures, and the world makes no contact while they are apart. Each pair of them
// is charged only what the broad phase does should they meet; they do meet, driven by their
// velocity within the world's steps, where nothing charges a move: the contacts the world then
// makes stay within what the budget has room for, and it passes through the rest.
TEST_F(ListingTest, MovingBodiesMadeApartInOneStepAllKeepTheirFixtures) {
    project.GRAVITYY = 0.0f;
    Pools(1000, 10);
    QD_OBJECT& def = Character();
    AddCircles(def, 8, 16);
    def.B2_PHYSICS = true;
    constexpr std::int32_t kBodies = 40;
    const float radius = 320.0f * kBodies / 6.2831853f;
    std::vector<ZT_OBJECT*> bodies;
    for (std::int32_t i = 0; i < kBodies; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kBodies;
        bodies.push_back(Spawn(def, 3000.0f + radius * std::cos(a), 3000.0f + radius * std::sin(a)));
        ASSERT_NE(bodies.back(), nullptr);
    }
    Frame();
    for (const ZT_OBJECT* o : bodies) {
        EXPECT_EQ(FixturesOf(*o), 8);
    }
    ExpectNoRefusal();
    EXPECT_EQ(game->stage.physics->World().GetContactCount(), 0);
    EXPECT_EQ(game->budget.Pairs(), kBodies * (kBodies - 1) / 2 * 64);
    EXPECT_LT(game->budget.SpentWork(), ZT_RUN_BUDGET::kStepWork / 2);
    for (std::int32_t i = 0; i < kBodies; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / kBodies;
        bodies[static_cast<std::size_t>(i)]->Body->B2Body->SetLinearVelocity(b2Vec2(-90.0f * std::cos(a), -90.0f * std::sin(a)));
    }
    std::int64_t most = 0;
    for (std::int32_t step = 0; step < 60; ++step) {
        Frame();
        most = std::max<std::int64_t>(most, game->stage.physics->World().GetContactCount());
        ExpectWithinLimits();
    }
    EXPECT_GT(most, 1000) << "they met";
    EXPECT_GT(game->budget.Refusals(ZT_RUN_CONTACTS), 0) << "more than the budget has room for";
    for (const ZT_OBJECT* o : bodies) {
        EXPECT_EQ(FixturesOf(*o), 8);
    }
}

// Bodies the world steps with before they are placed are not in its steps: nothing pairs at the
// point they are made at, and they pay their pairs where they are placed, apart or piled. 400
// static blocks left there once cost 13 ms to count and to take out again, for a world step of
// 0.07 ms.
TEST_F(ListingTest, BodiesLeftUnplacedAreOutOfTheWorldUntilPlaced) {
    struct Case {
        std::int32_t bodies, circles, rigid;
    };
    for (const Case c : {Case{2, 110, 2}, Case{400, 8, 0}}) {
        SCOPED_TRACE(c.bodies);
        Pools(1000, 10);
        QD_OBJECT& def = Character();
        AddCircles(def, c.circles, 16);
        def.B2_RIGID = c.rigid;
        for (std::int32_t i = 0; i < c.bodies; ++i) {
            ASSERT_NE(Spawn(def, 100.0f + 320.0f * static_cast<float>(i % 6), 100.0f + 320.0f * static_cast<float>(i / 6)),
                      nullptr);
        }
        game->stage.physics->Step();
        EXPECT_EQ(game->budget.LastStepCounted(), 0);
        EXPECT_EQ(game->stage.physics->World().GetContactCount(), 0);
        Frame();
        ExpectNoRefusal();
        for (const ZT_OBJECT* o : game->lists.objects) {
            EXPECT_EQ(FixturesOf(*o), c.circles);
        }
        const ZT_OBJECT& last = *game->lists.objects[game->lists.objects.Count() - 1];
        EXPECT_FLOAT_EQ(last.Body->B2Body->GetPosition().x * ZT_PHYSICS::kPixelsPerMetre, last.Pos.x) << "placed";
        EXPECT_EQ(game->stage.physics->World().GetContactCount(), 0);
        ExpectWithinLimits();
    }
}

// 400 static blocks of 8 circles placed at one point in one step: the first pay there, the rest
// are refused and lose their fixtures. Each refused listing once counted again up to the room
// left (73 ms for a world step of 0.01 ms); the step's counts now stop at what the step may count,
// so counting costs less than the step it guards.
TEST_F(ListingTest, ListingsRefusedInOneStepCountNoMoreThanTheStepMay) {
    Pools(1000, 10);
    QD_OBJECT& def = Character();
    AddCircles(def, 8, 16);
    def.B2_RIGID = 0;
    std::vector<ZT_OBJECT*> blocks;
    for (std::int32_t i = 0; i < 400; ++i) {
        blocks.push_back(Spawn(def, 100, 100));
        ASSERT_NE(blocks.back(), nullptr);
    }
    Frame();
    EXPECT_GT(game->budget.Refusals(ZT_RUN_PHYSICS), 0);
    EXPECT_GT(game->budget.LastStepCounted(), ZT_RUN_BUDGET::kStepCountWork / 2) << "the first blocks paid";
    EXPECT_LE(game->budget.LastStepCounted(),
              ZT_RUN_BUDGET::kStepCountWork + static_cast<std::int64_t>(blocks.size()) * ZT_RUN_BUDGET::kRelistPairWork)
        << "past the step's counts, a listing counts its first pair only";
    std::int32_t kept = 0;
    for (const ZT_OBJECT* o : blocks) kept += FixturesOf(*o) > 0 ? 1 : 0;
    EXPECT_GT(kept, 0);
    ExpectWithinLimits();
}

// A filter change the budget refused is dropped whole: a later change of another field, once
// paid, starts from the filter the fixtures kept, not from the refused one.
TEST_F(ListingTest, ARefusedFilterChangeDoesNotComeBackWithTheNext) {
    ZT_OBJECT* a = Placed(40, 100);
    ZT_OBJECT* b = Placed(1, 1000);
    PileOn(*b, 39, 100);
    Frame();
    ASSERT_EQ(game->stage.physics->World().GetContactCount(), 1600);
    AskCategory(*a, 2);
    Frame();
    ASSERT_EQ(game->budget.Refusals(ZT_RUN_RELISTS), 1);
    b->Pos = {5000, 100};
    Frame();
    Frame();
    ASSERT_EQ(game->stage.physics->World().GetContactCount(), 0);
    ZT_BODY_PARAMS p;
    p.Flags = ZT_BODY_PARAMS::kMask;
    p.Mask = 7;
    a->Body->SetParams(p);
    Frame();
    EXPECT_EQ(game->stage.physics->Refiltered(), 40);
    EXPECT_EQ(a->Body->B2Body->GetFixtureList()->GetFilterData().maskBits, 7);
    EXPECT_EQ(Category(*a), 1) << "the refused category stays dropped";
}

// ---- the same game charges and refuses alike

TEST_F(RunBudgetTest, TheSameSpawnsChargeAndRefuseAlikeTwiceWithOneWarningAKind) {
    hvn::test::LogLines log;
    QD_OBJECT& def = BoxCharacter(8, 512.0f); // 32,768 cells a pattern
    AddEffects(def, 16, 64);
    AddJoints(def, 400, ZT_JOINTSET::kInverse);
    AddCircles(def, 100, 32);
    Pools(ZT_GAME::kMaxPool, 10);
    auto play = [&] {
        std::vector<std::int64_t> record;
        for (std::int32_t i = 0; i < 60; ++i) {
            ZT_OBJECT* o = Spawn(def, static_cast<float>(i), 0);
            EXPECT_NE(o, nullptr);
            EXPECT_TRUE(o->Update());
            record.insert(record.end(), {o->Effects.Count(), o->Joints != nullptr ? 1 : 0, FixturesOf(*o),
                                         o->AttackSet.Boxes.Count(), game->budget.SpentWork(), game->budget.SpentBytes()});
        }
        for (std::int32_t k = 0; k < ZT_RUN_OBJECT_KINDS; ++k) {
            record.push_back(game->budget.Refusals(static_cast<ZT_RUN_KIND>(k)));
        }
        return record;
    };
    const std::vector<std::int64_t> first = play();
    Pools(ZT_GAME::kMaxPool, 10);
    const std::vector<std::int64_t> second = play();
    EXPECT_EQ(first, second);
    for (std::int32_t k = 0; k < ZT_RUN_OBJECT_KINDS; ++k) {
        EXPECT_GT(game->budget.Refusals(static_cast<ZT_RUN_KIND>(k)), 1) << "the sequence reaches every limit, kind " << k;
    }
    ExpectWithinLimits();
    std::int32_t warnings = 0;
    for (const auto& line : log.lines(hvn::LogKind::Warning)) {
        warnings += line.starts_with(U"The run-time budget refuses") ? 1 : 0;
    }
    EXPECT_EQ(warnings, 2 * ZT_RUN_OBJECT_KINDS) << "one a kind in each of the two games";
}

} // namespace zt_run_budget_test
