// Score commands: an object's score value, score gains of the player and the timed test of
// destroyed children.
#include <algorithm>
#include <limits>

#include "QD/qd_logic.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"

std::int32_t ZT_AddScore(std::int32_t score, std::int32_t rate, std::int32_t value, std::int32_t limit) noexcept {
    // In 32 bits, as on the platform: a gain or a sum past INT_MAX wraps negative and reads as 0.
    const std::int32_t gain = rate < 2 ? value : hvn::detail::WrapMul(rate, value);
    return std::clamp(hvn::detail::WrapAdd(score, gain), 0, std::max(limit, 0));
}

// In Enter, sets the score value of the object, its parent, or one or all children; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdScoreSet(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kTarget = 0,    // 0 self, 1 parent, 2 child
        kChildSlot = 1, // 16: every child
        kScore = 2,
        kUseVar = 3,    // low half: take the score from a variable; high half: its number
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t value = ValueOr(ZT_Low16(p[kUseVar]), p[kScore], ZT_High16(p[kUseVar]));
    enum TARGET : std::int32_t { kSelf = 0, kParent = 1, kChild = 2 };
    switch (p[kTarget]) {
    case kSelf:
        Object->Score = value;
        break;
    case kParent:
        if (ZT_OBJECT* parent = ZT_FindTarget(*this, ZT_TARGET_PARENT, 0)) {
            parent->Score = value;
        }
        break;
    case kChild:
        if (p[kChildSlot] == ZT_kAllChildren) {
            for (const ZT_LINK& link : Object->Links) {
                if (ZT_OBJECT* child = Game->FindSerial(link.serial)) {
                    child->Score = value;
                }
            }
        } else if (ZT_OBJECT* child = ZT_FindTarget(*this, ZT_TARGET_CHILD, p[kChildSlot])) {
            child->Score = value;
        }
        break;
    default:
        break;
    }
    return ZT_CMD_NEXT;
}

// In Enter, adds to the first player's score by its multiplier, within the score cap; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdScoreAdd(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kScore = 0,
        kUseVar = 1, // low half: take the score from a variable; high half: its number
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER || Game->lists.players.Count() == 0) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t value = ValueOr(ZT_Low16(p[kUseVar]), p[kScore], ZT_High16(p[kUseVar]));
    ZT_PLAYER& player = *Game->lists.players[0];
    player.score = ZT_AddScore(player.score, player.combo, value, Game->project->PARAM[QD_PROJPARAM_SCORELIMIT]);
    return ZT_CMD_NEXT;
}

// In Run, waits for the watched children to be gone: branches right when all are in time, goes on when time is up.
std::int32_t ZT_SCRIPT::CmdScoreConditions(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kTimer = 0,           // frames
        kTimerAfterFirst = 1, // start the timer when the first child is gone
        kFirstWatched = 4,    // six words, each a child slot plus 1 (0 none)
        kLastWatched = 9,
    };
    const std::int32_t* p = cell.PARAM;
    if (task.Phase == ZT_PHASE_ENTER) {
        task.Timer = p[kTimerAfterFirst] == 0 ? p[kTimer] : -1;
        return ZT_CMD_NEXT;
    }
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    std::int32_t total = 0;
    std::int32_t gone = 0;
    for (std::int32_t i = kFirstWatched; i <= kLastWatched; ++i) {
        if (p[i] == 0) {
            continue;
        }
        ++total;
        const std::int32_t slot = p[i] - 1;
        const ZT_OBJECT* child = slot >= 0 && slot < ZT_OBJECT_HEAD::kLinks
                                     ? Game->FindSerial(Object->Links[static_cast<std::size_t>(slot)].serial)
                                     : nullptr;
        if (child == nullptr || (child->State & ZT_STATE_DESTROYED) != 0) {
            ++gone;
        }
    }
    if (total == 0) {
        return ZT_CMD_NEXT;
    }
    if (p[kTimerAfterFirst] != 0 && task.Timer == -1) {
        if (gone == 0) {
            return ZT_CMD_WAIT;
        }
        task.Timer = p[kTimer];
    }
    if (gone == total) {
        return ZT_CMD_RIGHT;
    }
    task.Timer -= task.Timer > std::numeric_limits<std::int32_t>::min() ? 1 : 0;
    return task.Timer <= 0 ? ZT_CMD_NEXT : ZT_CMD_WAIT;
}
