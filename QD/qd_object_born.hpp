#pragma once
// The joint chain of a character (its "BORN" child): segments hanging off the character that the
// runtime positions every frame, built only when the character's ATTRIB bit 4 is set.
#include <cstdint>
#include <vector>

class QD_LOAD_BUDGET;
class QD_NODE;
class QD_OBJECT;

// One joint, in its "JOINT" child. The defaults are those of a new joint; Load replaces every
// field (absent keys give 0).
struct QD_OBJECT_JOINT {
    std::int32_t MINANGLE = -180; // degrees from the predecessor; forward kinematics: the angle
    std::int32_t MAXANGLE = 180;  // degrees
    std::int32_t MAXDELTA = 360;  // largest turn per frame, hundredths of a degree
    std::int32_t MINDIS = 0;      // pixels from the predecessor; forward kinematics: the distance
    std::int32_t MAXDIS = 1000;   // pixels
    std::int32_t PTNNO = 1;       // sprite pattern of the joint
    std::int32_t TRACESPAN = 1;   // tracing: frames behind the predecessor
    std::int32_t OBJECTGUID = 0;  // a character spawned as the joint's option; 0 none
    QD_OBJECT* object = nullptr;  // resolved by QD_OBJECT::Link

    void Load(const QD_NODE& node);
    void Save(QD_NODE& node) const;
};

struct QD_OBJECT_BORN {
    enum : std::int32_t { kInverse = 0, kForward = 1, kTrace = 2, kDelay = 3, kLinear = 4 }; // CONTROL
    static constexpr std::int32_t kMaxJoints = 65536; // most joints a load makes

    // Deletes the joints; the settings stay.
    void Clear() noexcept { joints.clear(); }
    // Reads the block from the "BORN" node; without "JOINTNUM" there are no joints. The joints are
    // charged to the budget when one is given; joints it cannot pay for are not made.
    void Load(const QD_NODE& node, QD_LOAD_BUDGET* budget = nullptr);
    // Writes the block into `node` (the caller's new "BORN" child).
    void Save(QD_NODE& node) const;

    std::vector<QD_OBJECT_JOINT> joints; // from the character outwards
    std::int32_t CONTROL = 0;
    std::int32_t DRAWTYPE = 0; // 0 one sprite per joint, 1 skinned
    std::int32_t TARGET = 0;   // 0 first player, 1 parent, 2 child CHILDID, 3 aerial, 4 ground, 5 any enemy
    std::int32_t CHILDID = 0;
};
