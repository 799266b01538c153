// Physics bodies of runtime objects on the stage's Box2D world.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/runtime/zt_run_budget.hpp"
#include "framework/core/text/unicode.hpp"
#include "runtime_fixture.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/support/qd_shape.hpp"

namespace zt_body_test {

// Index 0 alone is set for a type that is not a polygon, so its other entries keep what a new
// record holds. A polygon gets all eight points: the first four are a square of 32 pixels and the
// last four lie to its left. The num of 4 used below therefore means just the square, while 9 is
// one more than the points written here.
QD_OBJECT_SHAPE Shape(std::int32_t type, std::int32_t num = 0) {
    QD_OBJECT_SHAPE s;
    s.TYPE = type;
    s.SX[0] = 32;
    s.SY[0] = 32;
    s.NUM = num;
    const std::int32_t xs[] = {0, 32, 32, 0, -8, -16, -16, -8};
    const std::int32_t ys[] = {0, 0, 32, 32, 40, 32, 16, 8};
    for (std::int32_t i = 0; i < 8; ++i) {
        s.SX[i] = type == QD_OBJECT_SHAPE::kPolygon ? xs[i] : s.SX[i];
        s.SY[i] = type == QD_OBJECT_SHAPE::kPolygon ? ys[i] : s.SY[i];
    }
    return s;
}

// Gives a test its own physics world on the game's stage, made before any object is spawned. Tests
// describe an object, spawn it, then call SyncWorld and Sync to join object and body, and Step to
// advance the world.
class BodyTest : public RuntimeTest {
protected:
    BodyTest() { game->stage.physics = std::make_unique<ZT_PHYSICS>(game.get(), project); }
    ~BodyTest() override {
        // The objects go first, while the world still exists: a b2Body lives in memory owned by
        // its b2World, so destroying the world first would leave the objects' bodies dangling.
        game->Cleanup();
        game->stage.physics.reset();
    }
    // Returns the definition by reference so that a test can still change it, but the change has
    // to come before Spawn, which builds the body from it. The rectangle is already in the list,
    // so shapes a test adds are extra fixtures. In the tests below a rigid of 0 gives a static
    // body, 1 a kinematic one and 2 a dynamic one.
    QD_OBJECT& PhysicsCharacter(std::int32_t rigid, std::uint32_t attrib = 0) {
        QD_OBJECT& def = Character(attrib);
        def.B2_ENABLE = true;
        def.B2_RIGID = rigid;
        def.shapes.Add(Shape(QD_OBJECT_SHAPE::kRectangle));
        return def;
    }
    // Two bodies of def meeting head-on for 60 steps of the world; true when both end at finite
    // places.
    bool HeadOnPairStaysFinite(QD_OBJECT& def) {
        // Boxes 32 pixels wide with their places 40 pixels apart leave a gap of 8, closed at
        // speeds of 300 from both sides, so they meet early in the run. The 5 pixels of height
        // between them put the hit off centre, which brings rotation into the solver as well.
        ZT_OBJECT* const bodies[] = {Spawn(def, 0, 0, 300, 1), Spawn(def, 40, 5, -300, 0)};
        if (bodies[0] == nullptr || bodies[1] == nullptr) {
            ADD_FAILURE() << "no room for the bodies";
            return false;
        }
        for (int frame = 0; frame < 60; ++frame) {
            for (ZT_OBJECT* o : bodies) {
                o->SyncWorld();
                // Sync runs ahead of Step, so the first pass puts the bodies in place before the
                // world moves them, and later passes read back the step before.
                o->Body->Sync();
            }
            game->stage.physics->Step();
        }
        bool finite = true;
        for (ZT_OBJECT* o : bodies) {
            // The loop ended on a Step whose result no Sync has read, so one more is needed before
            // looking at Pos. A NaN or an infinity in either coordinate makes the answer false.
            o->Body->Sync();
            finite = finite && std::isfinite(o->Pos.x) && std::isfinite(o->Pos.y);
        }
        return finite;
    }
    static std::int32_t Fixtures(const ZT_BODY& body) {
        std::int32_t n = 0;
        // Box2D hands out the fixtures as a linked list, so they are counted by walking it; a body
        // without fixtures has a null head and gives 0.
        for (const b2Fixture* f = body.B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            ++n;
        }
        return n;
    }
};

TEST_F(BodyTest, StaticChildIsNeverReadBack) {
    // At 32 pixels to the metre, 64 pixels become the 2 metres checked below.
    ZT_OBJECT* o = Spawn(PhysicsCharacter(ZT_BODY::kStaticChild), 64, 96);
    ASSERT_NE(o->Body, nullptr);
    EXPECT_EQ(o->Body->B2Body->GetType(), b2_staticBody);
    o->SyncWorld();
    o->Body->Sync(); // first: the body takes the object's place
    EXPECT_FLOAT_EQ(o->Body->B2Body->GetPosition().x, 2.0f);
    // Moves the body behind the object's back. If Sync read it back, 10 metres would turn the
    // object's place into (320, 320) instead of the (64, 96) it must keep.
    o->Body->B2Body->SetTransform(b2Vec2(10.0f, 10.0f), 0.0f);
    o->Body->Sync();
    EXPECT_FLOAT_EQ(o->Pos.x, 64.0f);
    EXPECT_FLOAT_EQ(o->Pos.y, 96.0f);
}

TEST_F(BodyTest, ReadBackTakesPositionAngleAndVelocityHalvedUnderPlayerControl) {
    for (const bool controlled : {false, true}) {
        ZT_OBJECT* o = Spawn(PhysicsCharacter(2, controlled ? static_cast<std::uint32_t>(ZT_ATTR_PLAYER_CONTROL) : 0u), 0, 0);
        // This first Sync places the body. Without it the later Sync would be the first one and
        // would overwrite the transform set below with the object's own place, leaving nothing to
        // read back.
        o->Body->Sync();
        o->Body->B2Body->SetTransform(b2Vec2(1.0f, 2.0f), 1.0f);
        o->Body->B2Body->SetLinearVelocity(b2Vec2(4.0f, -2.0f));
        o->Body->Sync();
        // Position is scaled from metres to pixels, 1 and 2 metres giving 32 and 64, but velocity
        // stays in Box2D's units. Player control halves the velocity alone, from (4, -2) to (2,
        // -1); place and angle come out the same in both passes.
        const float k = controlled ? 0.5f : 1.0f;
        EXPECT_FLOAT_EQ(o->Pos.x, 32.0f);
        EXPECT_FLOAT_EQ(o->Pos.y, 64.0f);
        EXPECT_FLOAT_EQ(o->PhysVel.x, 4.0f * k);
        EXPECT_FLOAT_EQ(o->PhysVel.y, -2.0f * k);
        EXPECT_EQ(o->Angle, 10430);
    }
}

TEST_F(BodyTest, UnknownAndOversizedShapesAddNoFixture) {
    QD_OBJECT& def = PhysicsCharacter(2);
    // Type 5 matches no known shape, 9 vertices exceed Box2D's limit of 8, and 2 cannot enclose an
    // area. Those three must be passed over without stopping the shapes that follow them, which is
    // why a good polygon comes last.
    def.shapes.Add(Shape(5));
    def.shapes.Add(Shape(QD_OBJECT_SHAPE::kCircle));
    def.shapes.Add(Shape(QD_OBJECT_SHAPE::kPolygon, 9));
    def.shapes.Add(Shape(QD_OBJECT_SHAPE::kPolygon, 2));
    def.shapes.Add(Shape(QD_OBJECT_SHAPE::kPolygon, 4));
    ZT_OBJECT* o = Spawn(def, 0, 0);
    EXPECT_EQ(Fixtures(*o->Body), 3); // rectangle, circle, the 4-vertex polygon
}

TEST_F(BodyTest, PolygonKeepsVerticesAndHasItsAreaCentroid) {
    b2PolygonShape shape;
    const float xs[] = {0, 2, 2, 0};
    const float ys[] = {0, 0, 1, 1};
    // The offset of 1 in x is added to the points, so vertex 1 goes from 2 to 3 and the middle of
    // the 2 by 1 box from 1 to 2, while y stays at 0.5.
    ASSERT_TRUE(ZT_BODY::SetPolygon(shape, xs, ys, 4, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(shape.m_count, 4);
    EXPECT_FLOAT_EQ(shape.m_vertices[1].x, 3.0f);
    EXPECT_FLOAT_EQ(shape.m_centroid.x, 2.0f);
    EXPECT_FLOAT_EQ(shape.m_centroid.y, 0.5f);
    // Edge 0 runs from (1, 0) to (3, 0), and its outward normal for a counter-clockwise outline is
    // (0, -1). This shows that the first edge given is still the first one, where Box2D's own hull
    // building may start at another vertex.
    EXPECT_FLOAT_EQ(shape.m_normals[0].y, -1.0f);
    // The arrays hold four entries, so a count of 9 has to be refused before any point is read.
    EXPECT_FALSE(ZT_BODY::SetPolygon(shape, xs, ys, 9, 0, 0, 0));
}

TEST_F(BodyTest, PhysicsDrivenBodyStartsWithTheObjectsVelocity) {
    QD_OBJECT& def = PhysicsCharacter(2);
    def.B2_PHYSICS = true;
    ZT_OBJECT* o = Spawn(def, 0, 0, 64, 0);
    o->SyncWorld();
    o->Body->Sync();
    const float mass = o->Body->B2Body->GetMass();
    // The speed of 64 pixels is 2 metres, handed to the body as an impulse: Box2D divides an
    // impulse by the mass, so the expected velocity is 2 / mass rather than 2.
    EXPECT_NEAR(o->Body->B2Body->GetLinearVelocity().x, 2.0f / mass, 1e-4f);
}

TEST_F(BodyTest, ParamsChangeEveryFixtureAndTheDrivingSwitch) {
    QD_OBJECT& def = PhysicsCharacter(2);
    def.shapes.Add(Shape(QD_OBJECT_SHAPE::kCircle));
    ZT_OBJECT* o = Spawn(def, 0, 0);
    ZT_BODY_PARAMS p;
    // Flags choose which fields of the record count. Category is left out, so the fixtures keep
    // the value 1 that Box2D gives by default, whatever the record holds for it.
    p.Flags = ZT_BODY_PARAMS::kFriction | ZT_BODY_PARAMS::kMask | ZT_BODY_PARAMS::kPhysics;
    p.Friction = 0.25f;
    p.Mask = 3;
    p.Physics = 1;
    o->Body->SetParams(p);
    // Friction is written at once, but a filter change waits for the next Step, so the mask could
    // not be checked before this call.
    game->stage.physics->Step(); // the filter's change with it
    for (const b2Fixture* f = o->Body->B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.25f);
        EXPECT_EQ(f->GetFilterData().maskBits, 3);
        EXPECT_EQ(f->GetFilterData().categoryBits, 1); // kept
    }
    EXPECT_EQ(o->Body->PhysicsDriven, 1);
}

// Each refilter lists every fixture in Box2D's move buffer, whose next step pairs each listing
// with every overlapping fixture: a script asking at every cell took the pair buffer past its
// 32-bit size. The changes of a step are applied together, each field as last asked, once.
TEST_F(BodyTest, FilterChangesOfAStepAreAppliedOnceBeforeTheWorldSteps) {
    // Starts from Character and not PhysicsCharacter, whose extra rectangle would make 201
    // fixtures and upset the count of 200 expected below.
    QD_OBJECT& def = Character();
    def.B2_ENABLE = true;
    for (std::int32_t i = 0; i < 200; ++i) {
        def.shapes.Add(Shape(QD_OBJECT_SHAPE::kCircle));
    }
    ZT_OBJECT* o = Spawn(def, 0, 0);
    ZT_BODY_PARAMS group;
    group.Flags = ZT_BODY_PARAMS::kGroup;
    group.Group = -3;
    // The group is asked for once and never again. The thousand later requests name mask and
    // category alone, so the group must survive them when the requests are merged field by field.
    o->Body->SetParams(group);
    for (std::int32_t i = 0; i < 1000; ++i) {
        ZT_BODY_PARAMS p;
        p.Flags = ZT_BODY_PARAMS::kMask | ZT_BODY_PARAMS::kCategory;
        // The last pass has i = 999, which leaves mask 999 and category 1998. Applied one by one,
        // these requests would list 200 fixtures 1000 times, or 200,000 listings before a single
        // step.
        p.Mask = i;
        p.Category = 2 * i;
        o->Body->SetParams(p);
    }
    // 65535 is Box2D's default mask, so nothing has reached the fixtures yet.
    EXPECT_EQ(o->Body->B2Body->GetFixtureList()->GetFilterData().maskBits, 65535) << "not before the step";
    game->stage.physics->Step();
    EXPECT_EQ(game->stage.physics->Refiltered(), 200);
    for (const b2Fixture* f = o->Body->B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        EXPECT_EQ(f->GetFilterData().groupIndex, -3);
        EXPECT_EQ(f->GetFilterData().maskBits, 999);
        EXPECT_EQ(f->GetFilterData().categoryBits, 1998);
    }
    // Applying the changes must also clear them, or this step would refilter all 200 fixtures
    // again.
    game->stage.physics->Step();
    EXPECT_EQ(game->stage.physics->Refiltered(), 0) << "nothing asked";
}

// Box2D's buffers are sized for at most kMoveListings listings of a body's fixtures between two
// world steps: past them a move waits for the next step.
TEST_F(BodyTest, AFixtureIsListedAtMostTheBudgetedTimesAStep) {
    // A static body is not moved by the world's step or by gravity, so what x shows comes from
    // Scroll alone.
    QD_OBJECT& def = PhysicsCharacter(0);
    def.B2_PHYSICS = true;
    ZT_OBJECT* o = Spawn(def, 0, 0);
    o->SyncWorld();
    o->Body->Sync();
    // Reads the body afresh at each call and gives pixels, so that a Scroll of 1 adds 1 to the
    // result.
    const auto x = [&] { return o->Body->B2Body->GetPosition().x * ZT_PHYSICS::kPixelsPerMetre; };
    const float start = x();
    // Ten moves have to be more than the budget for the limit to show. Moves past it do not reach
    // the body during this step; with a budget of 4, for example, two listings would be gone
    // already and x would advance by 2.
    for (std::int32_t i = 0; i < 10; ++i) {
        o->Body->Scroll(1.0f, 0.0f);
    }
    EXPECT_FLOAT_EQ(x() - start, static_cast<float>(ZT_RUN_BUDGET::kMoveListings - 2))
        << "its creation and its placement were two";
    // The step empties Box2D's move buffer, so the count starts again and a full budget of moves
    // gets through. Nothing is created or placed this time, which is why just the first round
    // loses two.
    game->stage.physics->Step();
    for (std::int32_t i = 0; i < 10; ++i) {
        o->Body->Scroll(1.0f, 0.0f);
    }
    EXPECT_FLOAT_EQ(x() - start, static_cast<float>(2 * ZT_RUN_BUDGET::kMoveListings - 2));
}

// A refilter lists the fixtures too: when the step's listings are spent, the change waits for the
// next step and is applied there.
TEST_F(BodyTest, AFilterChangePastTheListingsIsAppliedAtTheNextStep) {
    QD_OBJECT& def = PhysicsCharacter(0);
    def.B2_PHYSICS = true;
    ZT_OBJECT* o = Spawn(def, 0, 0);
    o->SyncWorld();
    o->Body->Sync();
    // Creation and placement have already used two listings, so a whole budget of scrolls is sure
    // to spend the rest.
    for (std::int32_t i = 0; i < ZT_RUN_BUDGET::kMoveListings; ++i) {
        o->Body->Scroll(1.0f, 0.0f);
    }
    ZT_BODY_PARAMS p;
    p.Flags = ZT_BODY_PARAMS::kMask;
    p.Mask = 5;
    o->Body->SetParams(p);
    game->stage.physics->Step();
    // The request must stay pending here and not be dropped: the following step starts with fresh
    // listings, refilters the one rectangle and gives it mask 5.
    EXPECT_EQ(game->stage.physics->Refiltered(), 0) << "no listing left";
    game->stage.physics->Step();
    EXPECT_EQ(game->stage.physics->Refiltered(), 1);
    EXPECT_EQ(o->Body->B2Body->GetFixtureList()->GetFilterData().maskBits, 5);
}

// A shape record of the type with the given points as (SX, SY) pairs; NUM is their count.
QD_OBJECT_SHAPE Points(std::int32_t type, std::initializer_list<std::pair<std::int32_t, std::int32_t>> points,
                       std::int32_t x = 0, std::int32_t y = 0) {
    return hvn::test::ShapeOf(type, x, y, points);
}

// Spawns one shape at a time and checks that an unusable one costs the object its fixture and one
// warning, but never the object or its body.
TEST_F(BodyTest, ShapesBox2DCannotTakeAreSkippedWithAWarning) {
    using S = QD_OBJECT_SHAPE;
    struct Case {
        const char* what;
        QD_OBJECT_SHAPE shape;
        bool kept;
        std::int32_t rigid = 2;
        bool fixedRotation = false;
        float density = 1.0f; // B2_DENSITY
    };
    // The tiny box shows a limit of float precision. One pixel is 1/32 metre and 1,000,000 pixels
    // are 31,250 metres, so its own inertia of about 1.6e-7 vanishes beside mass times distance
    // squared, about 953,674, where floats are 0.0625 apart. A dynamic body that can turn needs
    // that inertia above 0. The distance is below the pixel bound of 1 << 20, so the bound is not
    // what rejects it. INT32_MIN has no positive counterpart in 32 bits, so a size check that
    // negates it would overflow.
    const Case cases[] = {
        {"box of width 0", Points(S::kRectangle, {{0, 16}}), false},
        {"box of height 0", Points(S::kRectangle, {{16, 0}}), false},
        {"box of negative width, wound backwards", Points(S::kRectangle, {{-16, 16}}), true},
        {"box of negative height, wound backwards", Points(S::kRectangle, {{16, -16}}), true},
        {"circle of radius 0", Points(S::kCircle, {{0, 0}}), false},
        {"circle of negative radius", Points(S::kCircle, {{-8, 0}}), false},
        {"three points on a line", Points(S::kPolygon, {{0, 0}, {8, 8}, {16, 16}}), false},
        {"square with a point repeated", Points(S::kPolygon, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}), false},
        {"clockwise triangle", Points(S::kPolygon, {{0, 0}, {0, 16}, {16, 0}}), true},
        {"tiny box far out", Points(S::kRectangle, {{1, 1}}, 1000000), false},
        {"tiny box far out of a static body", Points(S::kRectangle, {{1, 1}}, 1000000), true, 0},
        {"tiny box far out of a body that cannot turn", Points(S::kRectangle, {{1, 1}}, 1000000), true, 2, true},
        // No mass yet: held to what density 1 would give it, which a later density change brings.
        {"tiny box far out of a body of density 0", Points(S::kRectangle, {{1, 1}}, 1000000), false, 2, false, 0.0f},
        {"box beyond the pixel bound", Points(S::kRectangle, {{16, 16}}, (1 << 20) + 1), false},
        {"vertex beyond the pixel bound", Points(S::kPolygon, {{0, 0}, {16, 0}, {0, INT32_MAX}}), false},
        {"box of a huge negative width", Points(S::kRectangle, {{-(1 << 20) - 1, 16}}), false},
        {"box of a huge negative height", Points(S::kRectangle, {{16, INT32_MIN}}), false},
        {"vertex beyond the negative pixel bound", Points(S::kPolygon, {{0, 0}, {16, 0}, {0, INT32_MIN}}), false},
    };
    for (const Case& c : cases) {
        // A fresh log keeps one case's warnings out of the next one's count. It is read before
        // Cleanup, which can add a line of its own with the number of repeats.
        hvn::test::LogLines log;
        QD_OBJECT& def = Character();
        def.B2_ENABLE = true;
        def.B2_RIGID = c.rigid;
        def.B2_FIXEDROT = c.fixedRotation;
        def.B2_DENSITY = c.density;
        def.shapes.Add(c.shape);
        ZT_OBJECT* o = Spawn(def, 0, 0);
        ASSERT_NE(o, nullptr) << c.what;
        ASSERT_NE(o->Body, nullptr) << c.what;
        ASSERT_NE(o->Body->B2Body, nullptr) << c.what;
        EXPECT_EQ(Fixtures(*o->Body), c.kept ? 1 : 0) << c.what;
        const auto warnings = log.lines(hvn::LogKind::Warning);
        EXPECT_EQ(warnings.size(), c.kept ? 0u : 1u) << c.what;
        if (!c.kept && !warnings.empty()) {
            // The reason after the colon differs with the shape, so just the common beginning is
            // compared.
            EXPECT_TRUE(warnings.front().starts_with(U"A physics shape is skipped: ")) << c.what;
        }
        // Box2D keeps no rotational inertia for static bodies or those with fixed rotation, so the
        // check is limited to dynamic bodies that can turn.
        if (c.kept && c.rigid == 2 && !c.fixedRotation) {
            EXPECT_GT(o->Body->B2Body->GetInertia(), 0.0f) << c.what;
        }
        game->Cleanup(); // the pool holds few objects
    }
}

// Uses one shape whose inertia survives rounding at densities 1 and 2 but not at 3, and takes it
// to those densities both at creation and by a later change. At creation the shape is dropped; on
// a change the fixture stays and keeps its former density.
TEST_F(BodyTest, ShapesAndDensitiesBox2DWouldAssertOnAreRefused) {
    constexpr const char32_t* kShapeSkipped = U"A physics shape is skipped: it is too small for its distance from the body's centre";
    constexpr const char32_t* kDensityRefused = U"A physics density change is refused: at it the body's shapes keep no inertia about its centre";
    struct Case {
        const char* what;
        float density;        // B2_DENSITY
        float change;         // a Params density change after, when not negative
        std::int32_t rigid;
        bool fixedRotation;
        bool kept;            // the shape made into a fixture
        float densityAfter;   // the fixture's density at the end
        const char32_t* warning; // the one warning, or none
    };
    // In the third row the fixture is made at density 1, the change to 3 is refused, and it ends
    // at density 1 with one warning. A starting density of 0 does not excuse the body from the
    // check when 3 is asked for later. Bodies that are static, kinematic or unable to turn take
    // density 3, as they need no inertia.
    const Case cases[] = {
        {"density 1", 1.0f, -1.0f, 2, false, true, 1.0f, nullptr},
        {"density 3", 3.0f, -1.0f, 2, false, false, 0.0f, kShapeSkipped},
        {"density 1 changed to 3", 1.0f, 3.0f, 2, false, true, 1.0f, kDensityRefused},
        {"density 0 changed to 3", 0.0f, 3.0f, 2, false, true, 0.0f, kDensityRefused},
        {"density 1 changed to 2", 1.0f, 2.0f, 2, false, true, 2.0f, nullptr},
        {"density 1 changed to 0", 1.0f, 0.0f, 2, false, true, 0.0f, nullptr},
        {"density 3, a body that cannot turn", 3.0f, -1.0f, 2, true, true, 3.0f, nullptr},
        {"density 3, a static body", 3.0f, -1.0f, 0, false, true, 3.0f, nullptr},
        {"density 1 changed to 3, a kinematic body", 1.0f, 3.0f, 1, false, true, 3.0f, nullptr},
    };
    for (const Case& c : cases) {
        hvn::test::LogLines log;
        QD_OBJECT& def = Character();
        def.B2_ENABLE = true;
        def.B2_RIGID = c.rigid;
        def.B2_FIXEDROT = c.fixedRotation;
        def.B2_DENSITY = c.density;
        def.shapes.Add(hvn::test::SpikedSquare());
        ZT_OBJECT* o = Spawn(def, 0, 0);
        ASSERT_NE(o, nullptr) << c.what;
        ASSERT_NE(o->Body->B2Body, nullptr) << c.what;
        if (c.change >= 0.0f) {
            ZT_BODY_PARAMS p;
            // Friction travels in the same request as the density, to show that refusing one field
            // does not discard the others.
            p.Flags = ZT_BODY_PARAMS::kDensity | ZT_BODY_PARAMS::kFriction;
            p.Density = c.change;
            p.Friction = 0.25f;
            o->Body->SetParams(p);
            EXPECT_EQ(o->Body->B2Body->GetFixtureList()->GetFriction(), 0.25f) << c.what << ": the rest still changes";
        }
        ASSERT_EQ(Fixtures(*o->Body), c.kept ? 1 : 0) << c.what;
        if (c.kept) {
            EXPECT_EQ(o->Body->B2Body->GetFixtureList()->GetDensity(), c.densityAfter) << c.what;
        }
        const auto warnings = log.lines(hvn::LogKind::Warning);
        // An assertion that stops the test, because front() below needs a line to be there.
        ASSERT_EQ(warnings.size(), c.warning != nullptr ? 1u : 0u) << c.what;
        if (c.warning != nullptr) {
            EXPECT_EQ(warnings.front(), hvn::String(c.warning)) << c.what;
        }
        // Steps the world with whatever the case left behind, so that a body in a state Box2D
        // asserts on would fail here and not go unnoticed.
        for (int step = 0; step < 10; ++step) {
            game->stage.physics->Step();
        }
        game->Cleanup();
    }
}

// Bodies made every step with a friction out of range: the warning once, then its count when the
// game is cleaned up, not a line a body.
TEST_F(BodyTest, AWarningOfManyBodiesIsSaidOnceWithItsCount) {
    hvn::test::LogLines log;
    QD_OBJECT& def = PhysicsCharacter(2);
    def.B2_FRICTION = 1e9f;
    std::int32_t made = 0;
    for (std::int32_t i = 0; i < 50; ++i) {
        // Spawn gives null once there is no room, so the bodies really made are counted instead of
        // assuming 50.
        made += Spawn(def, static_cast<float>(i * 40), 0.0f) != nullptr ? 1 : 0;
    }
    // More than two are needed so that the count of repeats, made - 1, is above one.
    ASSERT_GT(made, 2);
    constexpr std::u32string_view kWarning =
        U"A physics friction or restitution outside 0 to 1e6, or a gravity scale outside -1e6 to 1e6, is brought into that range";
    const auto before = log.lines(hvn::LogKind::Warning);
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before.front(), hvn::String(kWarning));
    game->Cleanup();
    const auto after = log.lines(hvn::LogKind::Warning);
    ASSERT_EQ(after.size(), 2u);
    // The first body's warning was written in full, so the closing line counts the others: 50
    // bodies would give "(49 more times)". This relies on one fixture, and so one warning, for
    // each body.
    EXPECT_EQ(after.back(), hvn::String(kWarning) + U" (" + hvn::Unicode::FromUTF8(std::to_string(made - 1)) + U" more times)");
}

TEST_F(BodyTest, ClockwisePolygonIsTurnedRoundOverTheSameRegion) {
    QD_OBJECT& def = Character();
    def.B2_ENABLE = true;
    // The outline is 64 by 32 pixels, or 2 by 1 metres, listed clockwise where Box2D wants
    // counter-clockwise. Left as it is, its normals would point inwards and its area would come
    // out negative.
    def.shapes.Add(Points(QD_OBJECT_SHAPE::kPolygon, {{0, 0}, {0, 32}, {64, 32}, {64, 0}}));
    ZT_OBJECT* o = Spawn(def, 0, 0);
    ASSERT_EQ(Fixtures(*o->Body), 1);
    const b2Fixture& f = *o->Body->B2Body->GetFixtureList();
    // With the identity transform these points are in the body's own metres. Two sit close to
    // opposite corners and the one tested afterwards is just past the right edge, so a shape that
    // was shrunk, mirrored or moved would fail.
    for (const b2Vec2 inside : {b2Vec2(1.0f, 0.5f), b2Vec2(0.1f, 0.1f), b2Vec2(1.9f, 0.9f)}) {
        EXPECT_TRUE(f.GetShape()->TestPoint(b2Transform(b2Vec2(0, 0), b2Rot(0)), inside));
    }
    EXPECT_FALSE(f.GetShape()->TestPoint(b2Transform(b2Vec2(0, 0), b2Rot(0)), b2Vec2(2.1f, 0.5f)));
    b2MassData mass;
    f.GetMassData(&mass);
    EXPECT_NEAR(mass.mass, 2.0f, 1e-5f) << "2 x 1 metres at density 1";
}

TEST_F(BodyTest, DensityChangeRedoesTheMassAndStaysInRange) {
    QD_OBJECT& def = PhysicsCharacter(2);
    def.shapes.Add(Shape(QD_OBJECT_SHAPE::kRectangle));
    ZT_OBJECT* o = Spawn(def, 0, 0);
    const float mass = o->Body->B2Body->GetMass();
    ASSERT_GT(mass, 0.0f);
    ZT_BODY_PARAMS p;
    p.Flags = ZT_BODY_PARAMS::kDensity;
    p.Density = 3.0f;
    o->Body->SetParams(p);
    // Mass is area times density, so tripling the density must triple it. A fixture's new density
    // does not reach the body's mass until the mass data is computed again, which this check
    // proves was done.
    EXPECT_NEAR(o->Body->B2Body->GetMass(), 3.0f * mass, 1e-5f);
    // Box2D asserts on a density below 0 or not finite, and an overflowing one breaks its inertia.
    const std::pair<float, float> cases[] = {{3.0e38f, 1.0e6f}, {-1.0f, 0.0f}, {NAN, 0.0f}, {INFINITY, 1.0e6f},
                                             {1.0e-30f, 1.0e-6f}};
    for (auto [given, used] : cases) {
        p.Density = given;
        o->Body->SetParams(p);
        for (const b2Fixture* f = o->Body->B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            EXPECT_EQ(f->GetDensity(), used) << given;
        }
    }
    // The same limits must hold for a density taken from the definition when the body is created,
    // not just for a later change.
    QD_OBJECT& heavy = PhysicsCharacter(2);
    heavy.B2_DENSITY = INFINITY;
    ZT_OBJECT* h = Spawn(heavy, 0, 0);
    EXPECT_EQ(h->Body->B2Body->GetFixtureList()->GetDensity(), 1.0e6f);
    EXPECT_TRUE(std::isfinite(h->Body->B2Body->GetInertia()));
}

// Friction, restitution and gravity scale come from the game's data: Box2D's solver turned an
// infinite or huge one into NaN positions.
TEST_F(BodyTest, DataCoefficientsKeepEveryBodyFinite) {
    enum Field { kFriction, kRestitution, kGravity };
    for (const Field field : {kFriction, kRestitution, kGravity}) {
        for (const float given : {INFINITY, -INFINITY, NAN, 3.0e38f, 1.0e6f, -1.0e6f}) {
            // Objects of the previous round must be gone before their world is replaced below. The
            // new world is built after the iteration counts are written, so it starts from them.
            game->Cleanup();
            project.VELOCITYIT = 8;
            project.POSITIONIT = 3;
            game->stage.physics = std::make_unique<ZT_PHYSICS>(game.get(), project);
            QD_OBJECT& def = PhysicsCharacter(2);
            def.B2_PHYSICS = true;
            (field == kFriction ? def.B2_FRICTION : field == kRestitution ? def.B2_RESTITUTION : def.B2_GRAVITY) = given;
            EXPECT_TRUE(HeadOnPairStaysFinite(def)) << int(field) << " " << given;
        }
    }
    // A script's change is brought into the same ranges.
    game->Cleanup();
    game->stage.physics = std::make_unique<ZT_PHYSICS>(game.get(), project);
    ZT_OBJECT* o = Spawn(PhysicsCharacter(2), 0, 0);
    ASSERT_NE(o, nullptr);
    ZT_BODY_PARAMS p;
    p.Flags = ZT_BODY_PARAMS::kFriction | ZT_BODY_PARAMS::kRestitution | ZT_BODY_PARAMS::kGravity;
    // Friction and restitution share the range 0 to 1e6, so one expected value serves both.
    // Gravity scale may be negative: -2 gives 0 for the first two but stays -2 as a gravity scale.
    // NaN becomes 0 in all three.
    const struct {
        float given, friction, gravity;
    } cases[] = {{0.25f, 0.25f, 0.25f},
                 {INFINITY, 1.0e6f, 1.0e6f},
                 {-INFINITY, 0.0f, -1.0e6f},
                 {NAN, 0.0f, 0.0f},
                 {-2.0f, 0.0f, -2.0f}};
    for (const auto& c : cases) {
        p.Friction = p.Restitution = p.Gravity = c.given;
        o->Body->SetParams(p);
        const b2Fixture* f = o->Body->B2Body->GetFixtureList();
        EXPECT_EQ(f->GetFriction(), c.friction) << c.given;
        EXPECT_EQ(f->GetRestitution(), c.friction) << c.given;
        EXPECT_EQ(o->Body->B2Body->GetGravityScale(), c.gravity) << c.given;
    }
}

// The world's gravity and iteration counts come from the game's data too: counts near 2^31 kept
// the solver looping for minutes a step, and a gravity like the coefficients above gave NaN.
TEST_F(BodyTest, DataWorldSettingsKeepTheStepShortAndEveryBodyFinite) {
    // Both iteration counts share one warning and both gravity components share another. The
    // second row breaks both counts and expects 1, the third breaks a count and the gravity and
    // expects 2, and the last breaks both components and expects 1.
    const struct {
        std::int32_t velocity, position;
        float gravityX, gravityY;
        std::size_t warnings;
    } cases[] = {
        {8, 3, 0.0f, 9.8f, 0},
        {INT32_MAX, INT32_MAX, 0.0f, 9.8f, 1},
        {-5, 2, NAN, INFINITY, 2},
        {6, 2, 3.0e38f, -3.0e38f, 1},
    };
    for (const auto& c : cases) {
        // Opened before the world is built, because the warnings about its settings have to be
        // caught along with those of the bodies.
        hvn::test::LogLines log;
        game->Cleanup();
        project.VELOCITYIT = c.velocity;
        project.POSITIONIT = c.position;
        project.GRAVITYX = c.gravityX;
        project.GRAVITYY = c.gravityY;
        game->stage.physics = std::make_unique<ZT_PHYSICS>(game.get(), project);
        QD_OBJECT& def = PhysicsCharacter(2);
        def.B2_PHYSICS = true;
        EXPECT_TRUE(HeadOnPairStaysFinite(def)) << c.velocity << " " << c.gravityX;
        EXPECT_EQ(log.lines(hvn::LogKind::Warning).size(), c.warnings) << c.velocity << " " << c.gravityX;
    }
}

} // namespace zt_body_test
