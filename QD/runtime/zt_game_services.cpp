#include "QD/runtime/zt_game_services.hpp"

#include <algorithm>
#include <memory>

#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

constexpr float kUnitsPerRadian = ZT_kAngleUnitsPerRadian;

// The joint of an object's chain; null when the object has no chain or no such joint.
ZT_JOINT* JointOf(const ZT_OBJECT& object, std::int32_t joint) noexcept {
    if (object.Joints == nullptr || joint < 0 || static_cast<std::size_t>(joint) >= object.Joints->Joints.size()) {
        return nullptr;
    }
    return &object.Joints->Joints[static_cast<std::size_t>(joint)];
}

} // namespace

void ZT_GAME_SERVICES::FollowParent(ZT_OBJECT& child, ZT_OBJECT& parent) {
    ZT_Settle(child);
    child.FollowParent(parent);
}

ZT_FORMATION* ZT_GAME_SERVICES::AddFormation(const ZT_FORMATION& request) {
    if (request.Group == nullptr) {
        return nullptr;
    }
    std::unique_ptr<ZT_PENDING> record = Game.NewFormation(request.Group);
    if (record == nullptr) {
        return nullptr; // past the run-time budget: the task goes on without it
    }
    record->scriptGroup = request.Group;
    record->owner = request.Owner;
    record->ownerSerial = request.Owner != nullptr ? request.Owner->Serial : 0;
    if (request.Owner != nullptr) {
        record->ChainTo(*request.Owner);
    }
    record->ownOffset = {request.X, request.Y};
    record->paramA = request.ParamA;
    record->paramB = request.ParamB;
    record->bonus = request.BonusItem;
    record->script = std::make_unique<ZT_FORMATION>(request);
    record->script->Finished = 0;
    record->script->Lost = 0;
    ZT_FORMATION* formation = record->script.get();
    Game.QueueFormation(std::move(record));
    return formation;
}

void ZT_GAME_SERVICES::FinishFormations(ZT_OBJECT& owner) {
    // The owner's own chain, not the whole pending list: a stop at every cell would otherwise
    // walk every formation of the game each time.
    for (ZT_PENDING* record = owner.Formations; record != nullptr; record = record->ownerNext) {
        ++Game.lists.formationStopVisits;
        if (record->owner == &owner && record->script != nullptr) {
            Game.FinishFormation(*record);
            record->script->Finished = 1;
        }
    }
}

std::int32_t ZT_GAME_SERVICES::JointCount(const ZT_OBJECT& object) {
    return object.Joints != nullptr ? static_cast<std::int32_t>(object.Joints->Joints.size()) : 0;
}

std::int32_t ZT_GAME_SERVICES::JointObjectId(const ZT_OBJECT& object, std::int32_t joint) {
    const ZT_JOINT* j = JointOf(object, joint);
    return j != nullptr ? static_cast<std::int32_t>(j->SegmentSerial) : 0;
}

bool ZT_GAME_SERVICES::StartJointFK(ZT_OBJECT& object, const ZT_JOINT_FK& request) {
    return object.Joints != nullptr && object.Joints->StartFK(request);
}

bool ZT_GAME_SERVICES::JointFKActive(const ZT_OBJECT& object, std::int32_t joint) {
    const ZT_JOINT* j = JointOf(object, joint);
    return j != nullptr && j->TweenActive != 0;
}

void ZT_GAME_SERVICES::StopJointFK(ZT_OBJECT& object) {
    if (object.Joints == nullptr) {
        return;
    }
    // The pose reached becomes the rest pose, so the chain stays where it stands.
    for (ZT_JOINT& joint : object.Joints->Joints) {
        if (joint.TweenActive == 0) {
            continue;
        }
        joint.TweenActive = 0;
        joint.RestAngle = static_cast<float>(joint.RelAngle) / kUnitsPerRadian;
        joint.RestLength = joint.Length;
        joint.AngVel = 0.0f;
        joint.LenVel = 0.0f;
    }
}

void ZT_GAME_SERVICES::PlaySe(const QD_SOUND* sound) { Game.PlaySe(sound, 0, 0, 0); }
