#pragma once
// ZT_GAME_SERVICES: the runtime's own answers to what task-script commands ask of it: parent
// following, script formations on the manager's pending list, joint chains and sound effects.
// The manager makes one for itself; application thread only.
#include "QD/interpreter/zt_script_services.hpp"

class ZT_GAME;

class ZT_GAME_SERVICES final : public ZT_SCRIPT_SERVICES {
public:
    explicit ZT_GAME_SERVICES(ZT_GAME& game) noexcept : Game(game) {}

    void FollowParent(ZT_OBJECT& child, ZT_OBJECT& parent) override;
    // Queues the formation; null (nothing queued) without a group or past the run-time budget.
    // The record belongs to the queued formation and lives as long as it does.
    ZT_FORMATION* AddFormation(const ZT_FORMATION& request) override;
    void FinishFormations(ZT_OBJECT& owner) override;
    std::int32_t JointCount(const ZT_OBJECT& object) override;
    std::int32_t JointObjectId(const ZT_OBJECT& object, std::int32_t joint) override;
    bool StartJointFK(ZT_OBJECT& object, const ZT_JOINT_FK& request) override;
    bool JointFKActive(const ZT_OBJECT& object, std::int32_t joint) override;
    void StopJointFK(ZT_OBJECT& object) override;
    void PlaySe(const QD_SOUND* sound) override;

private:
    ZT_GAME& Game;
};
