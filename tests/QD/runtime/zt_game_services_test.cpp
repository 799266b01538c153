// The runtime's own script services: task scripts reach parent following, formations and joint
// chains; objects tied to the background move with the main layer's scroll.
#include <gtest/gtest.h>

#include <box2d/b2_body.h>

#include "QD/qd_group.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_scroll.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_body.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_physics.hpp"
#include "QD/interpreter/zt_script_support.hpp"
#include "script_fixture.hpp"

namespace zt_game_services_test {

// The first two are indices within the QD_LOGIC_MOVE group and the third within QD_LOGIC_ATTACK; a
// test must hand each to One together with its own group.
constexpr std::int8_t kMoveJointFK = 10;
constexpr std::int8_t kMoveStop = 7;
constexpr std::int8_t kAttackFormation = 5;

// Runs a single script command on a single object. The tests step the script, the joint chain and
// the formation queue by hand, so each can check the state between two steps.
class GameServices : public ScriptTest {
protected:
    // Script commands and the direct calls made in the tests both go through this pointer, so both
    // reach the game's own services.
    GameServices() { game->scriptServices = game->ownServices.get(); }
    // This body runs before the base fixture's members are destroyed, so objects are cleaned up
    // while the script they were created with still exists.
    ~GameServices() override { game->Cleanup(); }

    // Task 0 runs one command (waiting for completion when asked) then parks.
    ZT_OBJECT* One(std::int8_t group, std::int8_t index, std::initializer_list<std::int32_t> params, std::int8_t wait,
                   std::uint32_t attrib = 0) {
        // Row 0 holds the command and row 1 the park, so a task that has got past its command
        // stands at Y == 1, which is what Done reads.
        Sheet(0, 1, 2);
        Put(0, 0, 0, group, index, params, QD_LOGIC_OUT_DOWN, wait);
        Park(0, 0, 1);
        Link();
        QD_OBJECT& def = Character(attrib);
        // The chain has two links, each starting 10 pixels long. The definition must be complete
        // before CreateObject is called with it.
        if ((attrib & ZT_ATTR_JOINTS) != 0) {
            QD_OBJECT_JOINT j;
            j.MINANGLE = 0;
            j.MINDIS = 10;
            def.BORN.CONTROL = ZT_JOINTSET::kForward;
            def.BORN.joints = {j, j};
        }
        ZT_OBJECT* o = game->CreateObject(&def, &script);
        o->Pos = {100, 100};
        // Pos is assigned after creation, so World has to be brought in line before the tests hand
        // World.Pos to the chain.
        o->SyncWorld();
        return o;
    }
    // Gives access to the command cell for a parameter that is a pointer and can't travel in One's
    // integer list. Call it after One, which builds the sheet, and before the first script update.
    QD_LOGIC& Cell() { return *script.sheets[0].Cell(0, 0); }
    static bool Done(const ZT_OBJECT* o) { return o->ScriptContext.Task[0].Y == 1; }
};

TEST_F(GameServices, JointFKCommandMovesTheRealChainAndWaitsForIt) {
    // Joint 1 to 90 degrees and 30 pixels over 4 frames, waiting for completion.
    ZT_OBJECT* o = One(QD_LOGIC_MOVE, kMoveJointFK, {Pack(1, 4), Pack(90, 0), Pack(30, 0)}, 1, ZT_ATTR_JOINTS);
    ASSERT_NE(o->Joints, nullptr);
    o->ScriptContext.Update();
    const ZT_JOINT& joint = o->Joints->Joints[1];
    EXPECT_EQ(joint.TweenActive, 1);
    EXPECT_FALSE(Done(o));
    // The tween advances with the chain's updates, not the script's, so the task stays on its
    // command until these four steps have run.
    for (std::int32_t i = 0; i < 4; ++i) {
        o->Joints->Update(0, o->World.Pos, {});
    }
    EXPECT_EQ(joint.TweenActive, 0);
    EXPECT_FLOAT_EQ(joint.Length, 30.0f);
    // Angles count 65536 units to a full turn, so 90 degrees is 16384; the tolerance of 2 leaves
    // room for rounding.
    EXPECT_NEAR(joint.RelAngle, 16384, 2);
    o->ScriptContext.Update();
    EXPECT_TRUE(Done(o));
}

TEST_F(GameServices, MoveStopHaltsARunningPoseWhereItStands) {
    ZT_OBJECT* o = One(QD_LOGIC_MOVE, kMoveStop, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, ZT_ATTR_JOINTS);
    ZT_JOINT_FK fk;
    fk.Joint = 0;
    fk.Frames = 4;
    fk.Distance = 50;
    // The pose is started directly through the services. The script's stop command has not run yet
    // and takes effect only at the ScriptContext update further down.
    ASSERT_TRUE(game->scriptServices->StartJointFK(*o, fk));
    EXPECT_TRUE(game->scriptServices->JointFKActive(*o, 0));
    o->Joints->Update(0, o->World.Pos, {});
    o->Joints->Update(0, o->World.Pos, {});
    const float reached = o->Joints->Joints[0].Length;
    // Two of four frames from 10 towards 50 pixels: 10 + 40 * 2 / 4 = 30.
    EXPECT_FLOAT_EQ(reached, 30.0f);
    o->ScriptContext.Update();
    EXPECT_FALSE(game->scriptServices->JointFKActive(*o, 0));
    // One more step would bring a running tween to 40, so an unchanged length shows that the pose
    // was halted and not merely reported as inactive.
    o->Joints->Update(0, o->World.Pos, {});
    EXPECT_FLOAT_EQ(o->Joints->Joints[0].Length, reached);
    // No chain, no joint.
    ZT_OBJECT* plain = Spawn(Character(), 0, 0);
    EXPECT_EQ(game->scriptServices->JointCount(*plain), 0);
    EXPECT_FALSE(game->scriptServices->StartJointFK(*plain, fk));
    // This object does have a chain, but only joints 0 and 1; an index beyond them reads as
    // inactive.
    EXPECT_FALSE(game->scriptServices->JointFKActive(*o, 7));
}

TEST_F(GameServices, ChildFollowsItsParentsTurnScaleAndColour) {
    ZT_OBJECT* parent = Spawn(Character(), 100, 100);
    parent->Angle = 16384; // a quarter turn
    parent->Zoom = 2 * ZT_kZoomOne;
    parent->MulA = {0.5f, 1.0f, 1.0f, 1.0f};
    parent->SyncWorld();
    // The child's position is an offset from its parent: (10, 0) doubled by the zoom is (20, 0), a
    // quarter turn makes it (0, 20), and adding (100, 100) gives (100, 120).
    ZT_OBJECT* child = Spawn(Character(), 10, 0, 3, 4);
    ZT_FollowParent(*game, *child, *parent);
    EXPECT_NEAR(child->World.Pos.x, 100.0f, 1e-3f);
    EXPECT_NEAR(child->World.Pos.y, 120.0f, 1e-3f);
    EXPECT_EQ(child->World.Zoom, 2 * ZT_kZoomOne);
    EXPECT_FLOAT_EQ(child->World.Mul[0], 0.5f);
    // The velocity's x stays 3: neither doubled by the parent's zoom nor turned with its angle.
    EXPECT_FLOAT_EQ(child->World.Vel.x, 3.0f);
}

TEST_F(GameServices, ScriptFormationSpawnsFinishesAndIsForgottenWithItsLastMember) {
    QD_GROUP group;
    for (std::int32_t i = 0; i < 2; ++i) {
        QD_GROUP_FORM& m = group.members.emplace_back();
        m.object = &Character();
        m.OFFSETX = 16 * i;
    }
    // Wait until all have appeared, 10 pixels right of the owner.
    ZT_OBJECT* o = One(QD_LOGIC_ATTACK, kAttackFormation, {0, 0, 0, 10, 0, 0, Pack(1, 2)}, 1);
    // The group is a pointer, so it goes into slot 10 separately from the integer parameters.
    Cell().SetParamRef(10, &group);
    o->ScriptContext.Update();
    ZT_SCRIPT_TASK& task = o->ScriptContext.Task[0];
    ASSERT_NE(task.Formation, nullptr);
    EXPECT_EQ(task.Formation->Finished, 0);
    // The script update only queued the formation. This call creates both members, which follow
    // the owner in the object list at indices 1 and 2.
    game->SpawnPending();
    ASSERT_EQ(game->lists.objects.Count(), 3);
    const ZT_OBJECT* second = game->lists.objects[2];
    EXPECT_FLOAT_EQ(second->Pos.x, 100.0f + 10.0f + 16.0f);
    EXPECT_EQ(second->ParamB, 2);
    EXPECT_EQ(task.Formation->Finished, 1);
    o->ScriptContext.Update();
    EXPECT_TRUE(Done(o));
    // The formation record goes with its last member, and the task forgets it.
    task.Formation = game->stage.pendingFormations.front()->script.get();
    game->OnFormationKill(nullptr, game->lists.objects[1]);
    EXPECT_NE(task.Formation, nullptr);
    game->OnFormationKill(nullptr, game->lists.objects[2]);
    EXPECT_EQ(task.Formation, nullptr);
    EXPECT_TRUE(game->stage.pendingFormations.empty());
    // A formation without a group is never queued.
    EXPECT_EQ(game->scriptServices->AddFormation(ZT_FORMATION{}), nullptr);
}

TEST_F(GameServices, MembersAfterTheOwnersEndAppearWhereItWasLastSeen) {
    QD_GROUP group;
    for (std::int32_t i = 0; i < 2; ++i) {
        QD_GROUP_FORM& m = group.members.emplace_back();
        m.object = &Character();
        m.DELAY = 2;
    }
    ZT_OBJECT* o = One(QD_LOGIC_ATTACK, kAttackFormation, {0, 0, 0, 10, 0}, 0);
    Cell().SetParamRef(10, &group);
    o->ScriptContext.Update();
    game->SpawnPending(); // the first member
    o->World.Pos = {200, 100};
    // This pass spawns nothing new because of the delay, but it sees the owner at its new place.
    // It has to come after the move and before the kill, or x = 200 would never be noted.
    game->SpawnPending();
    game->KillObject(o);
    game->FreeKilled();
    // Another object takes the owner's slot somewhere else.
    ZT_OBJECT* reused = nullptr;
    // The freed slot need not be handed out first, so objects are spawned until one lands at the
    // owner's old address. Without that match the test would prove nothing, hence the assertion
    // after the loop.
    for (std::int32_t i = 0; i < 20 && reused != o; ++i) {
        reused = Spawn(Character(), 300, 300);
        if (reused != nullptr) {
            reused->SyncWorld();
        }
    }
    ASSERT_EQ(reused, o);
    game->SpawnPending(); // the second member
    const ZT_OBJECT* second = nullptr;
    for (const ZT_OBJECT* m : game->lists.objects) {
        // FormationIndex counts from zero, so 1 is the second member; the state flag keeps out
        // objects that belong to no formation.
        second = m->FormationIndex == 1 && (m->State & ZT_STATE_FORMATION) != 0 ? m : second;
    }
    ASSERT_NE(second, nullptr);
    // The last seen x of 200 plus the command's offset of 10. Reading the reused slot would give
    // 310, and the owner's unsynced Pos would give 110.
    EXPECT_FLOAT_EQ(second->Pos.x, 210.0f);
}

// Objects with Attrib bit 2 ride the main layer's scroll; a physics-driven body is carried instead.
class BackgroundSync : public RuntimeTest {
protected:
    BackgroundSync() {
        map.SIZEX = map.SIZEY = map.ALLSIZEX = map.ALLSIZEY = 8;
        map.tips.assign(64, QD_SCROLL_TIP{});
        bg = std::make_unique<ZT_BG>(game.get(), &map, &layer);
        // The two axes differ so that a mix-up between them would show.
        bg->ScrollSpeed = {1.0f, 2.0f};
        layer.background = bg.get();
        game->stage.mainLayer = &layer;
    }
    // Objects go first, then the physics world their bodies live in, and last the game's raw
    // pointer to the layer, all before the fixture's own members are destroyed.
    ~BackgroundSync() override {
        game->Cleanup();
        game->stage.physics.reset();
        game->stage.mainLayer = nullptr;
    }

    QD_SCROLL map;
    QD_STAGE_PRIO layer;
    // Declared last and so destroyed first, ahead of the map and layer whose addresses it was
    // given.
    std::unique_ptr<ZT_BG> bg;
};

TEST_F(BackgroundSync, TiedObjectsMoveWithTheScrollUnlessTimeStopsIt) {
    ZT_OBJECT* tied = Spawn(Character(ZT_ATTR_BG_SYNC | ZT_ATTR_NEVER_REMOVED), 50, 50, 0.5f, 0);
    ZT_OBJECT* free = Spawn(Character(ZT_ATTR_NEVER_REMOVED), 50, 50);
    tied->Update();
    free->Update();
    // 50 + 0.5 + 1 = 51.5 across and 50 + 0 + 2 = 52 down. With no vertical velocity of its own,
    // any later change in y comes from the scroll alone.
    EXPECT_FLOAT_EQ(tied->Pos.x, 51.5f); // its own velocity plus the scroll
    EXPECT_FLOAT_EQ(tied->Pos.y, 52.0f);
    EXPECT_FLOAT_EQ(free->Pos.y, 50.0f);
    game->step.timeStop = true;
    tied->Update();
    EXPECT_FLOAT_EQ(tied->Pos.y, 52.0f);
    // The layer's flag lets its scroll carry on through the time stop, so y gains another 2.
    layer.IGNORETIMESTOP = true;
    tied->Update();
    EXPECT_FLOAT_EQ(tied->Pos.y, 54.0f);
}

TEST_F(BackgroundSync, PhysicsDrivenBodyIsCarriedByTheScroll) {
    // The physics world has to exist before the spawn, which is expected to give the object its
    // body.
    game->stage.physics = std::make_unique<ZT_PHYSICS>(game.get(), project);
    QD_OBJECT& def = Character(ZT_ATTR_BG_SYNC | ZT_ATTR_NEVER_REMOVED);
    def.B2_ENABLE = true;
    def.B2_PHYSICS = true;
    def.B2_RIGID = 0; // static: only the scroll moves it
    ZT_OBJECT* o = Spawn(def, 64, 64);
    ASSERT_NE(o->Body, nullptr);
    o->SyncWorld();
    o->Update(); // the first read-back places the body
    const b2Vec2 before = o->Body->B2Body->GetPosition();
    o->Update();
    const b2Vec2 after = o->Body->B2Body->GetPosition();
    // One pixel is 1/32 of a Box2D unit, so a scroll of (1, 2) pixels moves the body by (1/32,
    // 2/32).
    EXPECT_NEAR(after.x - before.x, 1.0f / 32.0f, 1e-5f);
    EXPECT_NEAR(after.y - before.y, 2.0f / 32.0f, 1e-5f);
}

} // namespace zt_game_services_test
