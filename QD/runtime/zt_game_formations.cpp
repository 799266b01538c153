// Pending spawns and formations: the timeline's queued placements spawned, formations' members
// spawned in turn, and a formation paid or lost as its members die.
#include <iterator>
#include <utility>

#include "QD/qd_group.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_project.hpp"
#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_bg.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_jointset.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

// The formation's figure covers its record, the starting task's view, its list node (two links
// and the pointer) and the three allocator headers; a member's, its entry in the member index.
static_assert(sizeof(ZT_PENDING) + sizeof(ZT_FORMATION) + 3 * 16 + 3 * sizeof(void*) <= ZT_RUN_BUDGET::kFormationBytes);
static_assert(sizeof(ZT_FORMATION_MEMBERS::value_type) + sizeof(void*) + 16 + sizeof(void*) <=
              ZT_RUN_BUDGET::kFormationIndexBytes);

} // namespace

// Spawns what the timeline and the scripts have queued, singles first and then formations. The
// singles are swapped into a local list before the walk, so a placement queued while they spawn
// goes into the emptied stage list and waits for the next call instead of disturbing this loop.
void ZT_GAME::SpawnPending() {
    const ZT_BG* bg = stage.mainLayer != nullptr ? stage.mainLayer->background : nullptr;
    const float cx = bg != nullptr ? bg->ScrollPos.x : 0.0f;
    const float cy = bg != nullptr ? bg->ScrollPos.y : 0.0f;
    const std::int32_t dir = stage.current != nullptr ? stage.current->STAGEDIR : 0;

    std::vector<std::unique_ptr<ZT_PENDING>> singles;
    singles.swap(stage.pendingSingles);
    for (auto& record : singles) {
        const QD_STAGE_PLACE* place = record->place;
        const auto* def = place != nullptr ? place->OBJECTGUID.Get<QD_OBJECT>() : nullptr;
        ZT_OBJECT* o = CreateObject(def);
        // A placement that yields no object is dropped for good, since its record dies with the
        // local list.
        if (o == nullptr) {
            continue;
        }
        const auto xc = static_cast<float>(def->PARAM[QD_OBJPARAM_SPAWNX]);
        const auto yc = static_cast<float>(def->PARAM[QD_OBJPARAM_SPAWNY]);
        // With STAGEDIR 1 objects enter past the right edge at the placement's height on screen;
        // otherwise they enter above the top at its column. The placement is in map coordinates,
        // so the scroll is taken off: POSX 300 with a scroll of 100 gives column 200, before the
        // object's own spawn offset.
        if (dir == 1) {
            o->Pos = {xc + static_cast<float>(area.right) + kEdge, yc + static_cast<float>(place->POSY) - cy};
        } else {
            o->Pos = {xc + static_cast<float>(place->POSX) - cx, yc - kEdge};
        }
        o->Pos.x += record->offsetX;
        o->Pos.y += record->offsetY;
        o->DropItem = place->ITEMGUID.Get<QD_OBJECT>();
        o->ParamA = place->PARAMA;
        o->ParamB = place->PARAMB;
        // Its joint segments take the placement's parameters too.
        if (o->Joints != nullptr) {
            for (const ZT_JOINT& joint : o->Joints->Joints) {
                ZT_OBJECT* segment = FindSerial(static_cast<std::int32_t>(joint.SegmentSerial));
                if (joint.SegmentSerial != 0 && segment != nullptr) {
                    segment->ParamA = place->PARAMA;
                    segment->ParamB = place->PARAMB;
                }
            }
        }
        // Comes after the last change to Pos, so that the world position includes the record's
        // offset.
        o->SyncWorld();
    }

    // Finished records stay in the list while members live, because the member index still points
    // at them. A record without a group is only emptied here and swept after the loop, so the walk
    // never steps from an erased node.
    for (auto& record : stage.pendingFormations) {
        if (!record->finished && !SpawnFormation(*record)) {
            record.reset();
        }
    }
    std::erase(stage.pendingFormations, nullptr);
}

// Advances one formation by one step and spawns the members that are due. False means there is no
// group to spawn from and tells SpawnPending to drop the record; a formation that has just
// finished still returns true.
bool ZT_GAME::SpawnFormation(ZT_PENDING& record) {
    const QD_STAGE_PLACE* place = record.place;
    const QD_GROUP* group = record.scriptGroup;
    if (group == nullptr && place != nullptr) {
        group = place->GROUPGUID.Get<QD_GROUP>();
    }
    if (group == nullptr) {
        return false;
    }
    // Members still to come after the owner is gone appear where it was last seen.
    if (record.owner != nullptr && record.ownerSerial != 0 &&
        FindSerial(static_cast<std::int32_t>(record.ownerSerial)) != record.owner) {
        // The old pointer has only been compared so far, not read. Clearing it keeps the code
        // below from reading an owner whose serial no longer finds it.
        record.owner = nullptr;
        record.Unchain();
    }
    // Refreshed on each call while the owner lives, so the last value is what later members use
    // once it is gone.
    if (record.owner != nullptr) {
        record.ownerPos = record.owner->World.Pos;
    }
    const ZT_BG* bg = stage.mainLayer != nullptr ? stage.mainLayer->background : nullptr;
    const float cx = bg != nullptr ? bg->ScrollPos.x : 0.0f;
    const float cy = bg != nullptr ? bg->ScrollPos.y : 0.0f;
    const std::int32_t dir = stage.current != nullptr ? stage.current->STAGEDIR : 0;
    const auto right = static_cast<float>(area.right);
    // Members with a DELAY of 0 or 1 appear in the same call as the one before them. With a DELAY
    // of 3 the count drops to 2 in this call and 1 in the next, and the following member spawns in
    // the call after that.
    for (;;) {
        if (record.next >= static_cast<std::int32_t>(group->members.size())) {
            FinishFormation(record);
            // Finished tells the script that the last member has been handled, not that the
            // members are dead.
            if (record.script != nullptr) {
                record.script->Finished = 1;
            }
            break;
        }
        if (--record.delay > 0) {
            break;
        }
        const QD_GROUP_FORM& m = group->members[static_cast<std::size_t>(record.next)];
        if (ZT_OBJECT* o = CreateObject(m.object, m.script)) {
            const auto xc = static_cast<float>(m.object->PARAM[QD_OBJPARAM_SPAWNX]);
            const auto yc = static_cast<float>(m.object->PARAM[QD_OBJPARAM_SPAWNY]);
            const auto ox = static_cast<float>(m.OFFSETX);
            const auto oy = static_cast<float>(m.OFFSETY);
            // A script's formation may have no placement, so this branch must not read place. In
            // the other branch the group came from place, which is therefore set.
            if (record.scriptGroup != nullptr) {
                const ZT_FLOAT2 at = record.ownerPos;
                o->Pos = {at.x + record.ownOffset.x + xc + ox, at.y + record.ownOffset.y + yc + oy};
                const bool fromOwner = record.ownerParams && record.owner != nullptr;
                o->ParamA = fromOwner ? record.owner->ParamA : record.paramA;
                o->ParamB = fromOwner ? record.owner->ParamB : record.paramB;
            } else {
                const auto px = static_cast<float>(place->POSX);
                const auto py = static_cast<float>(place->POSY);
                if (place->TYPE != 0 && group->SYNCBG) {
                    // The entry point is fixed into the offset once, at the first member, and then
                    // drifts with the background below. Later members join at the drifted point: a
                    // start of 200 and a scroll speed of -2 put the base at 180 after ten calls.
                    if (record.next == 0) {
                        record.offsetX = dir == 1 ? right + kEdge : px - cx;
                        record.offsetY = dir == 1 ? py - cy : -kEdge;
                    }
                    o->Pos = {xc + ox, yc + oy};
                } else if (dir == 1) {
                    o->Pos = {xc + right + ox + kEdge, yc + oy + py - cy};
                } else {
                    o->Pos = {xc + px + ox - cx, yc + oy - kEdge};
                }
                o->ParamA = place->PARAMA;
                o->ParamB = place->PARAMB;
            }
            o->Pos.x += record.offsetX;
            o->Pos.y += record.offsetY;
            record.score = group->SCORE;
            // The count is read before Add, so it is the slot this serial is about to take;
            // OnFormationKill uses it to clear that slot.
            stage.formationMembers[static_cast<std::int32_t>(o->Serial)] = {&record, record.members.Count()};
            record.index = &stage.formationMembers;
            record.members.Add(static_cast<std::int32_t>(o->Serial));
            ++record.live;
            o->FormationIndex = record.next;
            o->State |= ZT_STATE_FORMATION;
            o->SyncWorld();
        }
        // Advances even when no object was created, so a failed member is skipped, its delay still
        // runs, and FormationIndex remains the position in the group.
        ++record.next;
        record.delay = m.DELAY;
    }
    if (group->SYNCBG && bg != nullptr) {
        record.offsetX += bg->ScrollSpeed.x;
        record.offsetY += bg->ScrollSpeed.y;
    }
    return true;
}

// Charges the budget for the whole group up front, a null group counting as no members. A null
// result means the budget refused and nothing was queued.
std::unique_ptr<ZT_PENDING> ZT_GAME::NewFormation(const QD_GROUP* group) {
    auto record = std::make_unique<ZT_PENDING>();
    const std::size_t members = group != nullptr ? group->members.size() : 0;
    if (!budget.Charge(record->charge, ZT_RUN_FORMATIONS, ZT_RUN_BUDGET::FormationCost(members))) {
        return nullptr;
    }
    return record;
}

void ZT_GAME::QueueFormation(std::unique_ptr<ZT_PENDING> record) {
    // The reference is taken before the move empties the pointer. The stored list position lets
    // OnFormationKill erase the record without a search.
    ZT_PENDING& r = *record;
    stage.pendingFormations.push_back(std::move(record));
    r.self = std::prev(stage.pendingFormations.end());
}

void ZT_GAME::FinishFormation(ZT_PENDING& record) {
    // Finishing twice could list the record as spent twice, and OnFormationKill would then erase
    // the same node twice.
    if (record.finished) {
        return;
    }
    record.finished = true;
    // If the members are already dead, no later death of theirs can retire the record, so it is
    // listed here; otherwise the last death lists it.
    if (record.live == 0) {
        stage.spentFormations.push_back(&record);
    }
}

void ZT_GAME::ClearPending() {
    stage.pendingSingles.clear();
    // These are plain pointers into pendingFormations, so they go before the records they point
    // to.
    stage.spentFormations.clear();
    stage.pendingFormations.clear();
}

// Called when a member dies or leaves; a null killer means it left without being killed, which
// forfeits the reward.
void ZT_GAME::OnFormationKill(ZT_OBJECT* killer, ZT_OBJECT* dead) {
    if (dead == nullptr || (dead->State & ZT_STATE_FORMATION) == 0) {
        return;
    }
    // Only the formation the member belonged to is lost by its leaving, or pays for its last
    // member's death.
    const auto found = stage.formationMembers.find(static_cast<std::int32_t>(dead->Serial));
    if (found != stage.formationMembers.end()) {
        ++formationKillVisits;
        ZT_PENDING& record = *found->second.record;
        // The slot is zeroed rather than removed, so the positions held for the other members stay
        // right.
        record.members[found->second.at] = 0;
        stage.formationMembers.erase(found);
        if (killer == nullptr) {
            record.lost = true;
            if (record.script != nullptr) {
                record.script->Lost = 1;
            }
        }
        // No live members is not enough: an unfinished formation still has some to spawn. If one
        // of three members leaves and two are shot, lost is set and the last kill pays nothing.
        if (--record.live == 0 && record.finished) {
            if (killer != nullptr && !record.lost) {
                if (ZT_OBJECT* item = CreateObject(record.bonus)) {
                    item->Pos = dead->World.Pos;
                    item->SyncWorld();
                }
                if (ZT_PLAYER* p = killer->OwnerPlayer) {
                    p->score = ZT_AddScore(p->score, p->combo, record.score, project->PARAM[QD_PROJPARAM_SCORELIMIT]);
                }
            }
            stage.spentFormations.push_back(&record);
        }
    }
    // Any member's death drops every finished formation whose members all died.
    for (ZT_PENDING* spent : std::exchange(stage.spentFormations, {})) {
        ++formationKillVisits;
        stage.pendingFormations.erase(spent->self);
    }
}
