#pragma once
// What the task-script commands ask of runtime parts that are built elsewhere: following a
// parent, formations, joint chains and sound effects. The runtime manager always holds one
// services object (ZT_GAME::scriptServices: its own ZT_GAME_SERVICES unless replaced, as tests do).
#include <array>
#include <cstdint>

class QD_GROUP;
class QD_OBJECT;
class QD_SOUND;
struct QD_LOGIC;
struct ZT_OBJECT;
struct ZT_SCRIPT_TASK;

// A formation started by ATTACK "Formation"; the record belongs to the runtime.
struct ZT_FORMATION {
    const QD_LOGIC* Cell = nullptr;
    ZT_OBJECT* Owner = nullptr;
    ZT_SCRIPT_TASK* Task = nullptr;
    const QD_GROUP* Group = nullptr;
    const QD_OBJECT* BonusItem = nullptr;
    float X = 0, Y = 0; // offset from the owner's absolute position
    std::int32_t ParamA = 0, ParamB = 0;
    std::uint8_t Finished = 0;
    std::uint8_t Lost = 0;
};

// One pose request of MOVE "Joint FK".
struct ZT_JOINT_FK {
    std::int32_t Joint = 0;
    std::int32_t Frames = 0;
    float Angle = 0;    // radians
    bool RelativeAngle = false;
    float Distance = 0; // pixels
    bool RelativeDistance = false;
    std::array<float, 3> Factors{}; // convergence and transfer factors, 0-1
};

class ZT_SCRIPT_SERVICES {
public:
    virtual ~ZT_SCRIPT_SERVICES() = default;
    // Recomputes the child's absolute pose from its local pose and the parent's absolute pose.
    virtual void FollowParent(ZT_OBJECT& child, ZT_OBJECT& parent) = 0;
    // Registers a formation; the runtime's record, or null when it cannot start one.
    virtual ZT_FORMATION* AddFormation(const ZT_FORMATION& request) = 0;
    // Ends the spawning of every formation the object owns.
    virtual void FinishFormations(ZT_OBJECT& owner) = 0;
    // The object's joint chain: entry count and the id of each entry's joint object.
    virtual std::int32_t JointCount(const ZT_OBJECT& object) = 0;
    virtual std::int32_t JointObjectId(const ZT_OBJECT& object, std::int32_t joint) = 0;
    // Starts a joint's FK move; false when the joint does not exist.
    virtual bool StartJointFK(ZT_OBJECT& object, const ZT_JOINT_FK& request) = 0;
    virtual bool JointFKActive(const ZT_OBJECT& object, std::int32_t joint) = 0;
    // Stops every running FK move of the object's joints where it stands.
    virtual void StopJointFK(ZT_OBJECT& object) = 0;
    // Plays a sound effect once.
    virtual void PlaySe(const QD_SOUND* sound) = 0;
};
