#pragma once
// The records of the placements and formations waiting to spawn, and the index from a formation
// member's serial to its record. The game's stage state holds them (ZT_GAME_STAGE).
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "QD/qd_array.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_run_budget.hpp"

class QD_GROUP;
class QD_OBJECT;
struct QD_STAGE_PLACE;
struct ZT_FORMATION;

struct ZT_FORMATION_MEMBERS;

// A placement queued by the timeline (or a formation a script started), waiting to spawn.
struct ZT_PENDING {
    ZT_PENDING() = default;
    ~ZT_PENDING();
    ZT_PENDING(const ZT_PENDING&) = delete;
    ZT_PENDING& operator=(const ZT_PENDING&) = delete;

    const QD_STAGE_PLACE* place = nullptr;
    // A script formation: its group, its owner and its own offset and parameters.
    const QD_GROUP* scriptGroup = nullptr;
    ZT_OBJECT* owner = nullptr;
    std::uint32_t ownerSerial = 0; // 0: the owner is not checked for life
    ZT_FLOAT2 ownerPos;            // where the owner was last seen alive
    ZT_FLOAT2 ownOffset;
    std::int32_t paramA = 0, paramB = 0;
    bool ownerParams = false;

    std::int32_t next = 0;  // the next member index
    std::int32_t delay = 0; // steps left before the next member, decremented before the test
    float offsetX = 0.0f, offsetY = 0.0f;
    bool finished = false;
    bool lost = false; // a member left the play area
    std::int32_t score = 0;
    const QD_OBJECT* bonus = nullptr;
    QD_ARRAY<std::int32_t> members; // serials; 0 once gone
    std::unique_ptr<ZT_FORMATION> script; // the starting task's view of a script formation
    ZT_RUN_ENTRY charge; // a formation's, from the run-time budget; given back when deleted
    // A formation's members not yet dead, and where the record lies in the pending list and in
    // the member index (which forgets the record's members with it), so that a member's death
    // costs the same whatever the other formations hold.
    std::int32_t live = 0;
    std::list<std::unique_ptr<ZT_PENDING>>::iterator self;
    ZT_FORMATION_MEMBERS* index = nullptr;
    // The chain of the script formations one owner started, so that a stop costs what the owner
    // holds; `chained` is the owner while the record is in its chain.
    ZT_PENDING* ownerPrev = nullptr;
    ZT_PENDING* ownerNext = nullptr;
    ZT_OBJECT* chained = nullptr;
    void ChainTo(ZT_OBJECT& to) noexcept;
    void Unchain() noexcept;
};

// A formation member's serial: its record and its place in the record's member list.
struct ZT_FORMATION_MEMBER {
    ZT_PENDING* record = nullptr;
    std::int32_t at = 0;
};
struct ZT_FORMATION_MEMBERS : std::unordered_map<std::int32_t, ZT_FORMATION_MEMBER> {};
