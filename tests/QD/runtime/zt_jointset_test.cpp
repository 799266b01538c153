// Joint chains and parent following.
#include <gtest/gtest.h>

#include <cmath>

#include "QD/runtime/zt_jointset.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "runtime_fixture.hpp"

namespace zt_jointset_test {

// Angle units per radian, 65536 / (2 * pi); one degree is about 182 units.
constexpr float kUnits = 10430.378f;

class JointTest : public RuntimeTest {
protected:
    // Makes a character with the given joints and spawns it at (100, 100). The definition is
    // filled in before the spawn because the object's joint set is made from it at creation;
    // callers then use Joints without a null check.
    ZT_OBJECT* Chain(std::int32_t control, std::vector<QD_OBJECT_JOINT> joints) {
        QD_OBJECT& def = Character(ZT_ATTR_JOINTS);
        def.BORN.CONTROL = control;
        def.BORN.joints = std::move(joints);
        ZT_OBJECT* o = Spawn(def, 100, 100);
        o->SyncWorld();
        return o;
    }
};

TEST_F(JointTest, InverseTurnsAtMostMaxStepAndStaysInItsLimits) {
    QD_OBJECT_JOINT j;
    j.MINANGLE = -30;
    j.MAXANGLE = 30;
    j.MAXDELTA = 200; // 2 degrees a step
    j.MINDIS = 20;
    ZT_OBJECT* o = Chain(ZT_JOINTSET::kInverse, {j});
    ZT_JOINTSET& set = *o->Joints;
    // MAXDELTA is in hundredths of a degree, while MINANGLE and MAXANGLE are in whole degrees. Two
    // degrees come to about 364 units.
    const float step = 2.0f * 3.14159265f / 180.0f * kUnits;
    std::int32_t previous = set.Joints[0].RelAngle;
    // Forty steps of 2 degrees could turn 80 degrees, well past the 30 degree limit, so the loop
    // exercises the clamp as well as the step size.
    for (std::int32_t i = 0; i < 40; ++i) {
        set.Update(0, {100, 100}, {100, 0}); // straight behind (up)
        const std::int32_t now = set.Joints[0].RelAngle;
        // The extra unit here and in the limits below allows for rounding to whole angle units; 30
        // degrees is 5461.
        EXPECT_LE(std::abs(now - previous), static_cast<std::int32_t>(step) + 1);
        EXPECT_GE(now, static_cast<std::int32_t>(-30.0f * 3.14159265f / 180.0f * kUnits) - 1);
        EXPECT_LE(now, static_cast<std::int32_t>(30.0f * 3.14159265f / 180.0f * kUnits) + 1);
        previous = now;
    }
    // Without this check a chain that never moved would pass every bound above.
    EXPECT_NE(previous, 0); // it did turn, up to a limit
    // Aligned within acos(0.9999): no turn.
    ZT_OBJECT* aligned = Chain(ZT_JOINTSET::kInverse, {j});
    // Angle 0 points down the screen, so a target straight below the head is already in line with
    // the joint.
    aligned->Joints->Update(0, {100, 100}, {100, 300});
    EXPECT_EQ(aligned->Joints->Joints[0].RelAngle, 0);
}

TEST_F(JointTest, TraceShowsTheHeadSpanFramesAgo) {
    QD_OBJECT_JOINT j;
    j.TRACESPAN = 10;
    ZT_OBJECT* o = Chain(ZT_JOINTSET::kTrace, {j, j});
    ZT_JOINTSET& set = *o->Joints;
    // Head angle and x both equal the frame number, so a joint's values tell which past frame it
    // shows.
    for (std::int32_t f = 0; f <= 30; ++f) {
        set.Update(f, {static_cast<float>(f), 0}, {});
    }
    // After frame 30, joint 0 lags by one span and shows frame 20, angle included; joint 1 lags by
    // two spans and shows frame 10.
    EXPECT_FLOAT_EQ(set.Joints[0].Pos.x, 20.0f);
    EXPECT_EQ(set.Joints[0].AbsAngle, 20);
    EXPECT_FLOAT_EQ(set.Joints[1].Pos.x, 10.0f);
}

TEST_F(JointTest, LinearChainRunsFromTargetToHead) {
    QD_OBJECT_JOINT j;
    ZT_OBJECT* o = Chain(ZT_JOINTSET::kLinear, {j, j, j});
    // The head is at (100, 0) and the target at the origin. Joint k of n sits at k / (n - 1) of
    // the way from target to head, so three joints land on 0, 50 and 100.
    o->Joints->Update(0, {100, 0}, {0, 0});
    EXPECT_FLOAT_EQ(o->Joints->Joints[0].Pos.x, 0.0f);
    EXPECT_FLOAT_EQ(o->Joints->Joints[1].Pos.x, 50.0f);
    EXPECT_FLOAT_EQ(o->Joints->Joints[2].Pos.x, 100.0f);
    // Angle 0 points down and positive angles turn from right towards down, so right is minus a
    // quarter turn.
    EXPECT_NEAR(o->Joints->Joints[0].AbsAngle, -16384, 1); // pointing right
    // With a single joint n - 1 is zero, so the spacing above cannot apply and the case needs its
    // own result.
    ZT_OBJECT* single = Chain(ZT_JOINTSET::kLinear, {j});
    single->Joints->Update(0, {100, 0}, {0, 0});
    EXPECT_FLOAT_EQ(single->Joints->Joints[0].Pos.x, 100.0f); // one joint sits at the head
}

TEST_F(JointTest, ForwardTweenEndsOnItsGoal) {
    QD_OBJECT_JOINT j;
    j.MINANGLE = 0;
    j.MINDIS = 10;
    ZT_OBJECT* o = Chain(ZT_JOINTSET::kForward, {j});
    ZT_JOINT_FK fk;
    fk.Frames = 4;
    fk.Angle = 3.14159265f / 2.0f;
    fk.Distance = 30;
    ASSERT_TRUE(o->Joints->StartFK(fk));
    // The refused request must leave the running tween alone, as the length checked below
    // confirms.
    EXPECT_FALSE(o->Joints->StartFK(ZT_JOINT_FK{5}));
    for (std::int32_t i = 0; i < 2; ++i) {
        o->Joints->Update(0, {0, 0}, {});
    }
    // Two of four frames take the length halfway from MINDIS 10 to the goal 30.
    EXPECT_FLOAT_EQ(o->Joints->Joints[0].Length, 20.0f);
    // Four more updates run two past the end of the tween; the length and angle must hold at the
    // goal and not overshoot.
    for (std::int32_t i = 0; i < 4; ++i) {
        o->Joints->Update(0, {0, 0}, {});
    }
    EXPECT_EQ(o->Joints->Joints[0].TweenActive, 0);
    EXPECT_FLOAT_EQ(o->Joints->Joints[0].Length, 30.0f);
    EXPECT_NEAR(o->Joints->Joints[0].RelAngle, 16384, 1);
}

TEST_F(JointTest, ChildWithOwnAngleStillOrbitsItsParent) {
    ZT_OBJECT* parent = Spawn(Character(), 100, 100);
    parent->Angle = 16384; // a quarter turn
    parent->Zoom = 2 * ZT_kZoomOne;
    parent->SyncWorld();
    // The attribute only decides whether the parent's angle is added to the child's own: 16384 +
    // 100 or just 100. Position and zoom follow the parent either way.
    for (const std::uint32_t attrib : {0u, static_cast<std::uint32_t>(ZT_ATTR_NOSYNC_ANGLE)}) {
        ZT_OBJECT* child = Spawn(Character(attrib), 10, 0);
        child->Angle = 100;
        child->Zoom = ZT_kZoomOne;
        child->Attrib = attrib;
        child->FollowParent(*parent);
        EXPECT_EQ(child->World.Angle, attrib == 0 ? 16484 : 100);
        EXPECT_NEAR(child->World.Pos.x, 100.0f, 1e-3f);
        // The offset (10, 0) is doubled to (20, 0) and a quarter turn makes it (0, 20), which is
        // added to the parent's (100, 100).
        EXPECT_NEAR(child->World.Pos.y, 120.0f, 1e-3f); // turned and scaled by the parent
        EXPECT_EQ(child->World.Zoom, 2 * ZT_kZoomOne);
    }
}

// The object's own sprite is the first call; each joint with a pattern adds one strip.
TEST_F(JointTest, DrawPutsOneQuadOnEachJointAfterTheSprite) {
    QD_OBJECT_JOINT j;
    ZT_OBJECT* o = Chain(ZT_JOINTSET::kLinear, {j, j});
    // A follow offset that is not zero shows that drawing subtracts it: the left edge is 100 - 10
    // - 8 = 82.
    game->area.followX = 10;
    game->area.followY = 0;
    o->Joints->Update(0, {100, 100}, {100, 0}); // a vertical line, angle 0
    RecordingDevice device;
    o->Draw(device);
    ASSERT_EQ(device.calls.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        const RecordedCall& c = device.calls[i];
        EXPECT_EQ(c.kind, ZT_PRIM_STRIP);
        EXPECT_EQ(c.count, 2);
        // 16 x 16 pattern, pivot (8, 8), at the joint's point less the follow offset.
        const float y = i == 1 ? 0.0f : 100.0f;
        EXPECT_FLOAT_EQ(c.vertices[0].x, 82.0f);
        EXPECT_FLOAT_EQ(c.vertices[0].y, y - 8.0f);
        EXPECT_FLOAT_EQ(c.vertices[3].x, 98.0f);
        EXPECT_FLOAT_EQ(c.vertices[3].y, y + 8.0f);
    }
    // A joint without a pattern is not drawn; a chain without Attrib bit 4 draws no joints.
    o->Joints->Joints[0].Pattern = 0;
    // The device keeps adding to its list, so it is emptied before each draw to count that draw
    // alone.
    device.calls.clear();
    o->Draw(device);
    EXPECT_EQ(device.calls.size(), 2u);
    // The joint set itself stays in place; clearing the attribute is enough to leave just the
    // sprite's call.
    o->Attrib &= ~ZT_ATTR_JOINTS;
    device.calls.clear();
    o->Draw(device);
    EXPECT_EQ(device.calls.size(), 1u);
}

TEST_F(JointTest, SkinnedChainSharesItsJoiningCorners) {
    QD_OBJECT_JOINT first;
    first.MINANGLE = 0;
    first.MINDIS = 20;
    QD_OBJECT_JOINT bent = first;
    // The 45 degree bend gives the two quads different directions, so plain quads do not meet at
    // their corners by chance.
    bent.MINANGLE = 45;
    for (const std::int32_t control : {ZT_JOINTSET::kForward, ZT_JOINTSET::kTrace}) {
        for (const std::int32_t drawType : {0, 1}) {
            ZT_OBJECT* o = Chain(control, {first, bent});
            o->Joints->DrawType = drawType;
            if (control == ZT_JOINTSET::kForward) {
                o->Joints->Update(0, {100, 100}, {});
            } else {
                o->Joints->Update(0, {100, 100}, {});
                // Position and angle are written after the update, which sets the angle itself,
                // and before the draw that reads them. 8192 units are 45 degrees.
                o->Joints->Joints[1].Work = {110, 118}; // a bend along the trail
                o->Joints->Joints[1].AbsAngle = 8192;
            }
            RecordingDevice device;
            o->Draw(device);
            ASSERT_EQ(device.calls.size(), 3u);
            const std::vector<ZT_VERTEX>& a = device.calls[1].vertices;
            const std::vector<ZT_VERTEX>& b = device.calls[2].vertices;
            // Laid from the head, a joint's bottom meets the next top; tracked, its top the next bottom.
            const bool chained = control == ZT_JOINTSET::kForward;
            // Strip vertices run top left, bottom left, top right, bottom right, so 0 and 2 are
            // the top edge and 1 and 3 the bottom.
            const ZT_VERTEX& a0 = a[chained ? 1 : 0];
            const ZT_VERTEX& b0 = b[chained ? 0 : 1];
            const ZT_VERTEX& a1 = a[chained ? 3 : 2];
            const ZT_VERTEX& b1 = b[chained ? 2 : 3];
            // The corners are compared exactly, since a joined skin must use the same point on
            // both sides; even a small difference would count as a gap. Draw type 1 joins the
            // quads, 0 leaves them separate.
            const bool shared = a0.x == b0.x && a0.y == b0.y && a1.x == b1.x && a1.y == b1.y;
            EXPECT_EQ(shared, drawType == 1) << control << " " << drawType;
        }
    }
}

} // namespace zt_jointset_test
