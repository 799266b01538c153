// Physics commands on a Box2D body: gravity, fixture parameters, forces, impulses and torques.
#include <bit>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "tests/QD/runtime/script_fixture.hpp"

namespace zt_script_physics_test {

// Physics commands run from script cells, and the tests read the outcome from the Box2D body, its
// first fixture or the world. One() writes the cell, creates the object and, unless told
// otherwise, gives it a box body and places it; the test then updates the script. Gravity and
// impulses show at once, while filter changes, forces and torques are read after a world step. The
// objects share one script, so a new One() replaces the cell an earlier object was given.
constexpr std::int8_t kPhysics = QD_LOGIC_PHYSICS;
enum : std::int8_t { kGravity = 0, kParams = 1, kForce = 2, kImpulse = 3, kTorque = 4 };

constexpr float kDt = 1.0f / 60.0f;

// Cell parameters are 32-bit integers, so a float travels as its bit pattern: F(1.0f) is
// 0x3F800000, not 1.
std::int32_t F(float v) { return std::bit_cast<std::int32_t>(v); }

class ZtScriptPhysics : public ScriptTest {
protected:
    ZtScriptPhysics() { game->stage.physics = std::make_unique<ZT_PHYSICS>(game.get(), project); }
    // Objects go before the physics: a b2World frees its bodies when destroyed, so the other order
    // would leave objects holding dangling body pointers.
    ~ZtScriptPhysics() override {
        game->Cleanup();
        game->stage.physics.reset();
    }

    // An object with a 32 x 32 box body of the given rigidity (2 dynamic) whose task 0 runs one
    // command, placed in the world as its update places it before its script runs; null body for
    // rigid -1.
    ZT_OBJECT* One(std::int8_t index, std::initializer_list<std::int32_t> params, std::int32_t rigid = 2) {
        Sheet(0, 1, 2);
        Put(0, 0, 0, kPhysics, index, params);
        Park(0, 0, 1);
        Link();
        QD_OBJECT& def = Character();
        if (rigid >= 0) {
            def.B2_ENABLE = true;
            def.B2_RIGID = rigid;
            QD_OBJECT_SHAPE box;
            box.TYPE = QD_OBJECT_SHAPE::kRectangle;
            box.SX[0] = 32;
            box.SY[0] = 32;
            def.shapes.Add(box);
        }
        ZT_OBJECT* o = game->CreateObject(&def, &script);
        if (rigid >= 0) {
            EXPECT_NE(o->Body, nullptr);
            EXPECT_NE(o->Body->B2Body, nullptr);
            o->SyncWorld();
            o->Body->Sync();
        }
        return o;
    }
    static b2Body& B(ZT_OBJECT* o) { return *o->Body->B2Body; }
    b2World& World() { return game->stage.physics->World(); }
};

TEST_F(ZtScriptPhysics, GravityIsScaledAndNeedsABody) {
    const b2Vec2 before = World().GetGravity();
    // Without a body the command must leave the world alone. With one, pixels become metres at 32
    // to 1: 64 / 32 = 2 and -32 / 32 = -1.
    ZT_OBJECT* o = One(kGravity, {F(64.0f), F(-32.0f)}, -1);
    o->ScriptContext.Update();
    EXPECT_EQ(World().GetGravity().x, before.x);
    EXPECT_EQ(World().GetGravity().y, before.y);
    o = One(kGravity, {F(64.0f), F(-32.0f)});
    o->ScriptContext.Update();
    EXPECT_FLOAT_EQ(World().GetGravity().x, 2.0f);
    EXPECT_FLOAT_EQ(World().GetGravity().y, -1.0f);
}

TEST_F(ZtScriptPhysics, ParamsChangeOnlyTheCheckedItems) {
    // The first word is a mask of items. Just 0x80, the category, is set, so group 5, density 9
    // and mask 2 in the same cell must be ignored.
    ZT_OBJECT* o = One(kParams, {0x80, 0, 5, F(9.0f), F(0.9f), F(0.1f), F(3.0f), 0x0004, 0x0002, 1});
    const b2Fixture& f = *B(o).GetFixtureList();
    const b2Filter before = f.GetFilterData();
    const float density = f.GetDensity();
    o->ScriptContext.Update();
    game->stage.physics->Step(); // which applies the filter's change
    EXPECT_EQ(f.GetFilterData().categoryBits, 0x0004);
    EXPECT_EQ(f.GetFilterData().maskBits, before.maskBits);
    EXPECT_EQ(f.GetFilterData().groupIndex, before.groupIndex);
    EXPECT_EQ(f.GetDensity(), density);
    EXPECT_EQ(o->Body->PhysicsDriven, 0);

    // Six bits are set for the six values checked below; 0x80 is clear, so the 0 in the category's
    // place is not applied.
    o = One(kParams, {0x1 | 0x2 | 0x8 | 0x20 | 0x40 | 0x100, 0, -3, F(2.0f), F(0.25f), F(0.0f), F(0.5f), 0, 0x0F, 1});
    o->ScriptContext.Update();
    game->stage.physics->Step();
    const b2Fixture& g = *B(o).GetFixtureList();
    EXPECT_FLOAT_EQ(g.GetDensity(), 2.0f);
    EXPECT_FLOAT_EQ(g.GetFriction(), 0.25f);
    EXPECT_FLOAT_EQ(B(o).GetGravityScale(), 0.5f);
    EXPECT_EQ(g.GetFilterData().groupIndex, -3);
    EXPECT_EQ(g.GetFilterData().maskBits, 0x0F);
    EXPECT_EQ(o->Body->PhysicsDriven, 1);
}

TEST_F(ZtScriptPhysics, ParamsRefuseValuesBox2DWouldReject) {
    // Both items are checked in the mask, but density is negative and friction is a NaN, so each
    // must keep its earlier value.
    ZT_OBJECT* o = One(kParams, {0x1 | 0x2, 0, 0, F(-1.0f), F(std::bit_cast<float>(0x7FC00000))});
    const b2Fixture& f = *B(o).GetFixtureList();
    const float density = f.GetDensity();
    const float friction = f.GetFriction();
    o->ScriptContext.Update();
    EXPECT_EQ(f.GetDensity(), density);
    EXPECT_EQ(f.GetFriction(), friction);
}

TEST_F(ZtScriptPhysics, ContinuingForceIsStoredWithoutTouchingTheBody) {
    ZT_OBJECT* o = One(kForce, {0, 0, F(3.0f), F(-4.0f), 1});
    o->ScriptContext.Update();
    EXPECT_EQ(o->ApplyForce, 1);
    EXPECT_FLOAT_EQ(o->Force.x, 3.0f);
    EXPECT_FLOAT_EQ(o->Force.y, -4.0f);
    EXPECT_EQ(B(o).GetLinearVelocity().x, 0.0f);
    // A later force without continuation switches it off.
    Put(0, 0, 1, kPhysics, kForce, {0, 0, F(1.0f), 0, 0});
    // The task stands on row 1, where One() parked it, so the command just put there runs on the
    // same object.
    o->ScriptContext.Update();
    EXPECT_EQ(o->ApplyForce, 0);
}

TEST_F(ZtScriptPhysics, ForceAddsForceAndTorqueAboutTheCentre) {
    // At (32, 0) pixels = (1, 0) metres, force (0, 2): torque 2. The force acts at the next step.
    ZT_OBJECT* o = One(kForce, {32, 0, F(0.0f), F(2.0f), 0});
    // Box2D drops forces on a sleeping body, so the command has to wake it; a body already awake
    // would not show that.
    B(o).SetAwake(false);
    o->ScriptContext.Update();
    EXPECT_TRUE(B(o).IsAwake());
    const float invMass = 1.0f / B(o).GetMass();
    const float invI = 1.0f / B(o).GetInertia();
    World().SetGravity(b2Vec2(0.0f, 0.0f));
    World().Step(kDt, 1, 1);
    // One step turns a force into velocity as force / mass * dt, here 2 / mass / 60; with gravity
    // zeroed nothing else adds to it.
    EXPECT_NEAR(B(o).GetLinearVelocity().y, 2.0f * invMass * kDt, 1e-4f);
    EXPECT_NEAR(B(o).GetAngularVelocity(), 2.0f * invI * kDt, 1e-4f);
}

TEST_F(ZtScriptPhysics, ImpulseChangesTheVelocitiesAtOnce) {
    // An impulse needs no step, so no kDt appears below. Its arm is 32 pixels = 1 metre, giving an
    // angular impulse of 1 * 1 - 0 * 0 = 1.
    ZT_OBJECT* o = One(kImpulse, {32, 0, F(0.0f), F(1.0f)});
    o->ScriptContext.Update();
    EXPECT_NEAR(B(o).GetLinearVelocity().y, 1.0f / B(o).GetMass(), 1e-5f);
    EXPECT_NEAR(B(o).GetAngularVelocity(), 1.0f / B(o).GetInertia(), 1e-5f);
    // From variables: LocalVar[2] and [3] replace the impulse.
    o = One(kImpulse, {0, 0, F(100.0f), F(100.0f), 2, Pack(2, 3)});
    // The cell's 100s must not be used. The point (0, 0) leaves no arm, hence no spin.
    o->LocalVars[2] = -3;
    o->LocalVars[3] = 0;
    o->ScriptContext.Update();
    EXPECT_NEAR(B(o).GetLinearVelocity().x, -3.0f / B(o).GetMass(), 1e-5f);
    EXPECT_EQ(B(o).GetAngularVelocity(), 0.0f);
}

TEST_F(ZtScriptPhysics, StaticAndKinematicBodiesIgnoreForcesImpulsesAndTorques) {
    for (std::int32_t rigid : {0, 1}) {
        SCOPED_TRACE(rigid);
        for (std::int8_t index : {kForce, kImpulse, kTorque}) {
            // One list serves all three commands: torque takes its 5 from the first word, force
            // and impulse take theirs from the third and fourth.
            ZT_OBJECT* o = One(index, {F(5.0f), 0, F(5.0f), F(5.0f), 0}, rigid);
            o->ScriptContext.Update();
            World().Step(kDt, 1, 1);
            EXPECT_EQ(B(o).GetLinearVelocity().x, 0.0f);
            EXPECT_EQ(B(o).GetAngularVelocity(), 0.0f);
        }
    }
}

TEST_F(ZtScriptPhysics, TorqueFromTheCellOrAVariable) {
    World().SetGravity(b2Vec2(0.0f, 0.0f));
    ZT_OBJECT* a = One(kTorque, {F(3.0f), 0, 0});
    a->ScriptContext.Update();
    // A second word of 2 takes the torque from the variable named by the third, so -6 replaces
    // 100.
    ZT_OBJECT* b = One(kTorque, {F(100.0f), 2, 4}); // the cell is shared: a has run it already
    b->LocalVars[4] = -6;
    B(b).SetTransform(b2Vec2(50.0f, 50.0f), 0.0f); // apart, so that the boxes do not touch
    b->ScriptContext.Update();
    World().Step(kDt, 1, 1);
    EXPECT_NEAR(B(a).GetAngularVelocity(), 3.0f / B(a).GetInertia() * kDt, 1e-4f);
    EXPECT_NEAR(B(b).GetAngularVelocity(), -6.0f / B(b).GetInertia() * kDt, 1e-4f);
}

} // namespace zt_script_physics_test
