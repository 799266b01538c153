#pragma once
// ZT_JOINTSET: the joint chain of a runtime object whose character has joints: a row of segments
// from the object outwards, moved each update by one of five controls (inverse kinematics towards
// a target, forward kinematics with script tweens and swing, tracking the head's past path, a
// relaxing rope, a straight line). A joint may carry a segment object that rides on it.
// Angles: float radians for the limits and tweens, int32 65536-to-a-turn units for the pose.
// Application thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "QD/runtime/zt_anim.hpp"
#include "QD/runtime/zt_units.hpp"
#include "QD/runtime/zt_vertex.hpp"

class QD_OBJECT;
class ZT_DEVICE;
class ZT_GAME;
struct ZT_SPRITE_PARAM;
struct ZT_OBJECT;
struct ZT_JOINT_FK;

struct ZT_JOINT {
    std::uint8_t TweenActive = 0;
    std::int32_t TweenFrames = 0, TweenCount = 0;
    float RestAngle = 0.0f; // the tween's start angle; the IK lower limit
    float GoalAngle = 0.0f; // the tween's end angle; the IK upper limit
    float MaxStep = 0.0f;   // IK: radians per update
    float RestLength = 0.0f;
    float GoalLength = 0.0f;
    ZT_ANIM Anim;
    std::int32_t PatternCode = 0;
    std::int32_t Pattern = 0;
    std::int32_t TraceSpan = 0;
    const QD_OBJECT* SegmentDef = nullptr;
    std::uint32_t SegmentSerial = 0;
    std::int32_t AbsAngle = 0;
    std::int32_t RelAngle = 0;
    float Length = 0.0f;
    float PrevBase = 0.0f; // first joint only
    float AngVel = 0.0f, LenVel = 0.0f;
    float Inertia = 0.0f, Damping = 0.0f;
    ZT_FLOAT2 Pos;
    ZT_FLOAT2 Work;
};

struct ZT_TRAIL_POINT {
    float x = 0.0f, y = 0.0f;
    std::int32_t angle = 0;
};

class ZT_JOINTSET {
public:
    enum : std::int32_t { kInverse = 0, kForward = 1, kTrace = 2, kDelay = 3, kLinear = 4 };
    // Longest tracking history kept, whatever the characters' spans add up to.
    static constexpr std::int32_t kMaxTrail = 1 << 16;

    // Entries of the tracking history the character's chain keeps: 0 for a control other than 2.
    static std::int64_t TrailLength(const QD_OBJECT& def) noexcept;
    // The joints from the character's settings; ZT_GAME::CreateObject makes their segment
    // objects and attaches each once it is made.
    void Create(const QD_OBJECT* def, ZT_OBJECT* owner);
    // The object made for joint `index` becomes its segment, a child of the owner.
    void AttachSegment(std::size_t index, ZT_OBJECT& segment);
    // One update with the object's world angle, world position and the chain's target.
    void Update(std::int32_t baseAngle, ZT_FLOAT2 head, ZT_FLOAT2 target);
    // One quad per joint with the object's sprite request (already drawn, so its texture and
    // states are set), the chain laid out from the request's position; `follow` is the offset
    // the request's position was moved by.
    void Draw(ZT_DEVICE& device, const ZT_SPRITE_PARAM& request, ZT_FLOAT2 follow);
    // A segment object takes its joint's place, angle and colours (by its Attrib bits).
    void PlaceSegment(ZT_OBJECT& segment, const ZT_OBJECT& owner) const;
    // Starts (or, with frames 0, sets at once) a forward-kinematics pose of a joint; false when
    // the joint does not exist.
    bool StartFK(const ZT_JOINT_FK& request);

    std::vector<ZT_JOINT> Joints;
    std::int32_t Control = 0;
    std::int32_t DrawType = 0;
    std::int32_t Target = 0;    // FindTarget kind
    std::int32_t ChildSlot = 0; // link slot for target kind 2
    std::int32_t BaseAngle = 0;
    std::uint8_t Initialised = 0;
    std::vector<ZT_TRAIL_POINT> Trail;
    ZT_OBJECT* Owner = nullptr;

private:
    // Averages the shared corners of neighbouring joints' quads in Quads that were both built.
    void Weld();

    std::vector<ZT_VERTEX> Quads; // the draw's four corners per joint, kept to avoid reallocation
    std::vector<std::uint8_t> Built; // whether each joint's quad was made, kept likewise
    // Places every joint along the chain from the head with its relative angles.
    void ForwardPass(ZT_FLOAT2 head, bool restLength);
    void UpdateInverse(ZT_FLOAT2 head, ZT_FLOAT2 target);
    void UpdateForward(ZT_FLOAT2 head);
    void UpdateTrace(ZT_FLOAT2 head);
    void UpdateDelay(ZT_FLOAT2 head, ZT_FLOAT2 target);
    void UpdateLinear(ZT_FLOAT2 head, ZT_FLOAT2 target);
};
