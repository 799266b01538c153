// Physics bodies of runtime objects on the stage's Box2D world.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include "QD/qd_project.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "runtime_fixture.hpp"

namespace zt_body_test {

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

class BodyTest : public RuntimeTest {
protected:
    BodyTest() { game->physics = std::make_unique<ZT_PHYSICS>(game.get(), project); }
    ~BodyTest() override {
        game->Cleanup();
        game->physics.reset();
    }
    QD_OBJECT& PhysicsCharacter(std::int32_t rigid, std::uint32_t attrib = 0) {
        QD_OBJECT& def = Character(attrib);
        def.B2_ENABLE = true;
        def.B2_RIGID = rigid;
        def.shapes.Add(Shape(QD_OBJECT_SHAPE::kRectangle));
        return def;
    }
    static std::int32_t Fixtures(const ZT_BODY& body) {
        std::int32_t n = 0;
        for (const b2Fixture* f = body.B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
            ++n;
        }
        return n;
    }
};

TEST_F(BodyTest, StaticChildIsNeverReadBack) {
    ZT_OBJECT* o = Spawn(PhysicsCharacter(ZT_BODY::kStaticChild), 64, 96);
    ASSERT_NE(o->Body, nullptr);
    EXPECT_EQ(o->Body->B2Body->GetType(), b2_staticBody);
    o->SyncWorld();
    o->Body->Sync(); // first: the body takes the object's place
    EXPECT_FLOAT_EQ(o->Body->B2Body->GetPosition().x, 2.0f);
    o->Body->B2Body->SetTransform(b2Vec2(10.0f, 10.0f), 0.0f);
    o->Body->Sync();
    EXPECT_FLOAT_EQ(o->Pos.x, 64.0f);
    EXPECT_FLOAT_EQ(o->Pos.y, 96.0f);
}

TEST_F(BodyTest, ReadBackTakesPositionAngleAndVelocityHalvedUnderPlayerControl) {
    for (const bool controlled : {false, true}) {
        ZT_OBJECT* o = Spawn(PhysicsCharacter(2, controlled ? static_cast<std::uint32_t>(ZT_ATTR_PLAYER_CONTROL) : 0u), 0, 0);
        o->Body->Sync();
        o->Body->B2Body->SetTransform(b2Vec2(1.0f, 2.0f), 1.0f);
        o->Body->B2Body->SetLinearVelocity(b2Vec2(4.0f, -2.0f));
        o->Body->Sync();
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
    ASSERT_TRUE(ZT_BODY::SetPolygon(shape, xs, ys, 4, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(shape.m_count, 4);
    EXPECT_FLOAT_EQ(shape.m_vertices[1].x, 3.0f);
    EXPECT_FLOAT_EQ(shape.m_centroid.x, 2.0f);
    EXPECT_FLOAT_EQ(shape.m_centroid.y, 0.5f);
    EXPECT_FLOAT_EQ(shape.m_normals[0].y, -1.0f);
    EXPECT_FALSE(ZT_BODY::SetPolygon(shape, xs, ys, 9, 0, 0, 0));
}

TEST_F(BodyTest, PhysicsDrivenBodyStartsWithTheObjectsVelocity) {
    QD_OBJECT& def = PhysicsCharacter(2);
    def.B2_PHYSICS = true;
    ZT_OBJECT* o = Spawn(def, 0, 0, 64, 0);
    o->SyncWorld();
    o->Body->Sync();
    const float mass = o->Body->B2Body->GetMass();
    EXPECT_NEAR(o->Body->B2Body->GetLinearVelocity().x, 2.0f / mass, 1e-4f);
}

TEST_F(BodyTest, ParamsChangeEveryFixtureAndTheDrivingSwitch) {
    QD_OBJECT& def = PhysicsCharacter(2);
    def.shapes.Add(Shape(QD_OBJECT_SHAPE::kCircle));
    ZT_OBJECT* o = Spawn(def, 0, 0);
    ZT_BODY_PARAMS p;
    p.Flags = ZT_BODY_PARAMS::kFriction | ZT_BODY_PARAMS::kMask | ZT_BODY_PARAMS::kPhysics;
    p.Friction = 0.25f;
    p.Mask = 3;
    p.Physics = 1;
    o->Body->SetParams(p);
    for (const b2Fixture* f = o->Body->B2Body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        EXPECT_FLOAT_EQ(f->GetFriction(), 0.25f);
        EXPECT_EQ(f->GetFilterData().maskBits, 3);
        EXPECT_EQ(f->GetFilterData().categoryBits, 1); // kept
    }
    EXPECT_EQ(o->Body->PhysicsDriven, 1);
}

} // namespace zt_body_test
