// Attack commands: volleys, barrages, children, flashes, formations and parent-child links.
#include <cmath>

#include "QD/qd_danmak.hpp"
#include "QD/qd_group.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_object.hpp"
#include "QD/qd_sound.hpp"
#include "QD/runtime/zt_danmak.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

constexpr std::uint32_t kSyncMask = ZT_ATTR_NOSYNC_ANGLE | ZT_ATTR_NOSYNC_POS | ZT_ATTR_NOSYNC_SCALE; // 0x820800
constexpr std::int32_t kChildPriority[10] = {5, 4, 3, 2, 1, -1, -2, -3, -4, -5};
// How "Child" places the child, and what its angle and direction are taken from.
enum PLACEMENT : std::int32_t { kCartesian = 0, kPolar = 1 };
enum CRITERIA : std::int32_t { kDownward = 0, kSameAsParent = 1, kDirToPlayer = 2 }; // of the polar angle
enum DIR_CRITERIA : std::int32_t { kDirDownward = 0, kDirSameAsParent = 1, kDirToParent = 2, kDirOfPlayer = 3 };
// Modes of "Relationship".
enum RELATIONSHIP : std::int32_t {
    kDetachFromParent = 0,
    kDetachChildren = 1,
    kStopFollowing = 2, // the following flags set, the old ones saved
    kRestoreFlags = 3,
    kDeleteChild = 4,
};

std::int32_t Byte(std::int32_t word, std::int32_t n) noexcept {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(word) >> (8 * n)) & 0xFF);
}

// The local pose takes the absolute one.
void LocalFromAbsolute(ZT_OBJECT& o) noexcept {
    o.Pos = o.World.Pos;
    o.Vel = o.World.Vel;
    o.PhysVel = o.World.PhysVel;
    o.Angle = o.World.Angle;
    o.Zoom = o.World.Zoom;
}

void Detach(ZT_LINK& slot, ZT_OBJECT& child, bool keepPose) noexcept {
    slot = {};
    child.ParentId = 0;
    child.SyncFlags &= ~1;
    if (!keepPose) {
        LocalFromAbsolute(child);
    }
}

} // namespace

// In Enter, arms volleys of bullets and fires the first (creating objects); waits by WAIT until the last volley.
std::int32_t ZT_SCRIPT::CmdAttackShot(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    // Two layouts, told apart by kFormat; the old one has no variables and no ParamA/B.
    enum Slot : std::int32_t {
        kMode = 0,          // 0 a fan, 1 random angles within the fan
        kAim = 1,           // 0 at the player, 1 moving direction, 2 fixed, 3 own direction
        kFlags = 6,         // bit 0 off-screen, bit 1 pass own ParamA/B, bits 2-7 variables used
        kNumberClear = 7,   // low half bullets at once, high half clearance angle
        kIntervalCount = 8, // low half frames between volleys, high half volleys
        kAngleSpeed = 9,    // low half degrees, high half hundredths of a pixel a frame
        kPos = 10,          // low half X, high half Y: firing offset in pixels
        kParamAB = 11,      // low half ParamA, high half ParamB
        kVarBytes = 12,     // bytes 0-3: variables for number, interval, angle, clearance
        kMoreVarBytes = 13, // bytes 0-1: variables for count, speed
        kFormat = 15,       // 0 the old layout, 1 this one
        kOldNumber = 1,
        kOldClearance = 2,
        kOldInterval = 3,
        kOldCount = 4,
        kOldAim = 5,
        kOldAngle = 6,
        kOldSpeed = 7,
        kOldX = 12,
        kOldY = 13,
        kOldFlags = 14,     // bit 0 off-screen
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, Shot.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_SHOT_PARAMS& s = Shot.Params;
    Shot.Active = 1;
    if (p[kFormat] == 0) {
        s = {};
        s.Mode = p[kMode];
        s.Number = ZT_Low16(p[kOldNumber]);
        s.Clearance = ZT_Low16(p[kOldClearance]);
        s.Interval = ZT_Low16(p[kOldInterval]);
        s.Count = ZT_Low16(p[kOldCount]);
        s.Aim = p[kOldAim];
        s.Angle = ZT_Low16(p[kOldAngle]);
        s.Speed = ZT_Low16(p[kOldSpeed]);
        s.X = ZT_Low16(p[kOldX]);
        s.Y = ZT_Low16(p[kOldY]);
        s.Flags = p[kOldFlags] & 1;
        s.Bullet = QD_MngCast<QD_OBJECT>(cell.refA);
        s.Sound = QD_MngCast<QD_SOUND>(cell.refB);
        Shot.ParamA = 0;
        Shot.ParamB = 0;
    } else if (p[kFormat] == 1) {
        s.Mode = p[kMode];
        s.Aim = p[kAim];
        s.Bullet = QD_MngCast<QD_OBJECT>(cell.refA);
        s.Sound = QD_MngCast<QD_SOUND>(cell.refB);
        s.Flags = p[kFlags];
        s.Number = ZT_Low16(p[kNumberClear]);
        s.Clearance = ZT_High16(p[kNumberClear]);
        s.Interval = ZT_Low16(p[kIntervalCount]);
        s.Count = ZT_High16(p[kIntervalCount]);
        s.Angle = ZT_Low16(p[kAngleSpeed]);
        s.Speed = ZT_High16(p[kAngleSpeed]);
        s.X = ZT_Low16(p[kPos]);
        s.Y = ZT_High16(p[kPos]);
        const bool passOwn = (s.Flags & 2) != 0;
        Shot.ParamA = passOwn ? Object->ParamA : ZT_Low16(p[kParamAB]);
        Shot.ParamB = passOwn ? Object->ParamB : ZT_High16(p[kParamAB]);
        struct VarField {
            std::int32_t bit;
            std::int32_t word;
            std::int32_t byte;
            std::int32_t ZT_SHOT_PARAMS::*field;
        };
        static constexpr VarField kVars[] = {
            {2, kVarBytes, 0, &ZT_SHOT_PARAMS::Number},    {3, kVarBytes, 1, &ZT_SHOT_PARAMS::Interval},
            {4, kVarBytes, 2, &ZT_SHOT_PARAMS::Angle},     {5, kVarBytes, 3, &ZT_SHOT_PARAMS::Clearance},
            {6, kMoreVarBytes, 0, &ZT_SHOT_PARAMS::Count}, {7, kMoreVarBytes, 1, &ZT_SHOT_PARAMS::Speed},
        };
        for (const VarField& v : kVars) {
            if ((s.Flags & (1 << v.bit)) != 0) {
                s.*v.field = ZT_Low16(Var(Byte(p[v.word], v.byte)));
            }
        }
    }
    Shot.Remaining = s.Count;
    Shot.Timer = 0;
    StepShot();
    if (Shot.Active != 0) {
        ++Shot.Timer; // the effect pass of this frame must not fire again
    }
    return ZT_CMD_NEXT;
}

// In Enter, makes a barrage emitter for the object; waits by WAIT until it has finished, then lets it go.
std::int32_t ZT_SCRIPT::CmdAttackBarrage(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kX = 6,         // firing offset, pixels
        kY = 7,
        kOffScreen = 8, // fire off-screen
        kParamAB = 9,   // low half ParamA, high half ParamB for the bullets
        kBarrage = 10,  // the assets, stored here by the link pass
        kBullet = 12,
        kSound = 14,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        if (Danmak == nullptr) {
            return WaitDone(task, cell, true);
        }
        if (!CheckWait(task, cell, Danmak->Finished)) {
            return ZT_CMD_WAIT;
        }
        Danmak->Released = true;
        Danmak = nullptr;
        return ZT_CMD_NEXT;
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    Danmak = nullptr;
    const QD_DANMAK* barrage = QD_MngCast<QD_DANMAK>(cell.ParamRef(kBarrage));
    if (barrage == nullptr) {
        return ZT_CMD_NEXT;
    }
    ZT_DANMAK* d = Game->AddDanmak(barrage, QD_MngCast<QD_OBJECT>(cell.ParamRef(kBullet)), Object);
    if (d != nullptr) {
        d->OffScreen = p[kOffScreen] != 0;
        d->X = static_cast<float>(p[kX]);
        d->Y = static_cast<float>(p[kY]);
        d->ParamA = ZT_Low16(p[kParamAB]);
        d->ParamB = ZT_High16(p[kParamAB]);
        d->Sound = QD_MngCast<QD_SOUND>(cell.ParamRef(kSound));
        Danmak = d;
    }
    return ZT_CMD_NEXT;
}

// In Enter, stops the object's shots, barrages and formations; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdAttackStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    Shot.Active = 0;
    if (Object->Emitters != nullptr) {
        Game->RemoveDanmaks(Object);
        Danmak = nullptr;
    }
    Game->scriptServices->FinishFormations(*Object);
    return ZT_CMD_NEXT;
}

// In Enter, creates a child in a slot and places and turns it from the parent; waits by WAIT.
// The object is charged to the step's script work (ZT_SCRIPT_WORK::MadeCells); where the step has
// no room left for it, the task waits on the cell and makes it in a later step.
std::int32_t ZT_SCRIPT::CmdAttackChild(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    // task.Scratch: the child is owed.
    if (task.Phase == ZT_PHASE_RUN) {
        if (task.Scratch != 0) {
            if (!RoomToMake()) {
                return ZT_CMD_WAIT;
            }
            task.Scratch = 0;
            MakeChild(cell);
        }
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    if (RoomToMake()) {
        MakeChild(cell);
    } else {
        task.Scratch = 1;
    }
    return ZT_CMD_NEXT;
}

void ZT_SCRIPT::MakeChild(const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kSlot = 0,          // child slot 0-15
        kX = 3,             // pixels from the parent
        kY = 4,
        kPriority = 5,      // 0-9: -5 (high) to +5 (low)
        kPlacement = 6,     // 0 Cartesian, 1 polar
        kAngleCriteria = 7, // 0 downward, 1 as the parent, 2 towards the player
        kAngle = 8,         // degrees
        kDistance = 9,      // pixels
        kDirCriteria = 10,  // 0 downward, 1 as the parent, 2 from the parent, 3 towards the player
        kOffsetAngle = 11,  // degrees
        kParamAB = 12,      // low half ParamA, high half ParamB
        kPassParamAB = 13,  // bit 0: pass the parent's instead
        kCharacter = 14,    // stored here by the link pass
    };
    const std::int32_t* p = cell.PARAM;
    const std::int32_t slot = p[kSlot];
    if (slot < 0 || slot >= ZT_OBJECT_HEAD::kLinks) {
        ReportRange(ZT_RANGE_CHILD_SLOT, slot);
        return;
    }
    ZT_OBJECT& parent = *Object;
    ZT_OBJECT* child = Game->CreateObject(QD_MngCast<QD_OBJECT>(cell.ParamRef(kCharacter)));
    if (child == nullptr) {
        return;
    }
    child->SyncFlags |= 1;
    child->ChildPriority = p[kPriority] >= 0 && p[kPriority] < 10 ? kChildPriority[p[kPriority]] : 0;
    const bool passOwn = (p[kPassParamAB] & 1) != 0;
    child->ParamA = passOwn ? parent.ParamA : ZT_Low16(p[kParamAB]);
    child->ParamB = passOwn ? parent.ParamB : ZT_High16(p[kParamAB]);
    child->ParentId = static_cast<std::int32_t>(parent.Serial);
    child->OwnerPlayer = parent.OwnerPlayer;
    parent.Links[static_cast<std::size_t>(slot)] = {static_cast<std::int32_t>(child->Serial), child};

    const ZT_OBJECT* player = ZT_PlayerObject(*Game);
    if (p[kPlacement] == kCartesian) {
        child->Pos = {static_cast<float>(p[kX]), static_cast<float>(p[kY])};
    } else if (p[kPlacement] == kPolar) {
        std::int64_t base = 0;
        if (p[kAngleCriteria] == kDownward) {
            base = -static_cast<std::int64_t>(parent.Angle);
        } else if (p[kAngleCriteria] == kDirToPlayer && player != nullptr) {
            base = static_cast<std::int64_t>(ZT_DirectionTo(parent.Pos.x, parent.Pos.y, *player)) - parent.Angle;
        }
        const auto a = static_cast<std::int32_t>(base + ZT_DegreesToUnits(p[kAngle]));
        const float r = ZT_Radians(a);
        const auto distance = static_cast<float>(p[kDistance]);
        child->Pos = {-std::sin(r) * distance, std::cos(r) * distance};
    }
    ZT_FollowParent(*Game, *child, parent);

    std::int64_t dir = 0;
    switch (p[kDirCriteria]) {
    case kDirSameAsParent:
        dir = parent.Angle;
        break;
    case kDirToParent:
        dir = ZT_DirectionTo(parent.Pos.x, parent.Pos.y, *child);
        break;
    case kDirOfPlayer:
        dir = player != nullptr ? ZT_DirectionTo(child->World.Pos.x, child->World.Pos.y, *player) : 0;
        break;
    default: // kDirDownward
        break;
    }
    dir += ZT_DegreesToUnits(p[kOffsetAngle]);
    if (child->Def != nullptr && (child->Def->ATTRIB & ZT_ATTR_NOSYNC_ANGLE) == 0) {
        dir -= parent.Angle;
    }
    child->MoveDir = static_cast<std::int32_t>(dir);
    child->Angle = static_cast<std::int32_t>(dir);
    ZT_FollowParent(*Game, *child, parent);
    child->StartWorld = child->World;
    child->PrevWorld = child->World;

    ZT_SCRIPT_SERVICES* services = Game->scriptServices;
    for (std::int32_t j = 0, joints = services->JointCount(*child); j < joints; ++j) {
        if (ZT_OBJECT* joint = Game->FindSerial(services->JointObjectId(*child, j)); joint != nullptr) {
            joint->ParamA = child->ParamA;
        }
    }
}

// In Enter, arms a flash of the screen for frames; waits by WAIT until it has ended.
std::int32_t ZT_SCRIPT::CmdAttackFlash(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kFrames = 2,    // effective frames
        kCharacter = 4, // the converted character, stored here by the link pass
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, Flash.Active == 0);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        Flash.Active = 1;
        Flash.Frames = cell.PARAM[kFrames];
        Flash.Object = QD_MngCast<QD_OBJECT>(cell.ParamRef(kCharacter));
    }
    return ZT_CMD_NEXT;
}

// In Enter, queues a group's formation; WAIT "Completed" waits until it has finished (or is gone), others as usual.
std::int32_t ZT_SCRIPT::CmdAttackFormation(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kX = 3,           // pixels from the owner
        kY = 4,
        kWaitMode = 5,    // high half, for a completed-wait: 0 until all appeared, else until all are gone
        kParamAB = 6,     // low half ParamA, high half ParamB for the members
        kPassParamAB = 9, // bit 0: pass the owner's instead
        kGroup = 10,      // the assets, stored here by the link pass
        kBonusItem = 12,
    };
    const std::int32_t* p = cell.PARAM;
    if (task.Phase == ZT_PHASE_ENTER) {
        ZT_FORMATION request;
        request.Cell = &cell;
        request.Owner = Object;
        request.Task = &task;
        request.Group = QD_MngCast<QD_GROUP>(cell.ParamRef(kGroup));
        request.BonusItem = QD_MngCast<QD_OBJECT>(cell.ParamRef(kBonusItem));
        request.X = static_cast<float>(p[kX]);
        request.Y = static_cast<float>(p[kY]);
        const bool passOwn = (p[kPassParamAB] & 1) != 0;
        request.ParamA = passOwn ? Object->ParamA : ZT_Low16(p[kParamAB]);
        request.ParamB = passOwn ? Object->ParamB : ZT_High16(p[kParamAB]);
        task.Formation = Game->scriptServices->AddFormation(request);
        return ZT_CMD_NEXT;
    }
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    switch (cell.WAIT) {
    case ZT_WAIT_COMPLETED:
        if (ZT_High16(p[kWaitMode]) != 0) {
            return task.Formation != nullptr ? ZT_CMD_WAIT : ZT_CMD_NEXT;
        }
        return task.Formation == nullptr || task.Formation->Finished != 0 ? ZT_CMD_NEXT : ZT_CMD_WAIT;
    case ZT_WAIT_FRAMES:
    case ZT_WAIT_FRAMES_VAR:
        return WaitDone(task, cell, true);
    default:
        return ZT_CMD_NEXT;
    }
}

// In Enter, detaches from the parent or children, stops or restores following, or kills children; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdAttackRelationship(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kMode = 0,     // low half the mode, high half a child slot (16 every child)
        kKeepPose = 1, // low half: nonzero ends only the link, the pose is kept
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t slot = ZT_High16(p[kMode]);
    const bool keepPose = ZT_Low16(p[kKeepPose]) != 0;
    ZT_OBJECT& o = *Object;
    // Runs `f` on the live child of the slot, or of every slot for 16.
    auto forChildren = [&](auto&& f) {
        if (slot != ZT_kAllChildren && (slot < 0 || slot >= ZT_OBJECT_HEAD::kLinks)) {
            ReportRange(ZT_RANGE_CHILD_SLOT, slot);
            return;
        }
        for (std::int32_t k = 0; k < ZT_OBJECT_HEAD::kLinks; ++k) {
            if (slot != ZT_kAllChildren && k != slot) {
                continue;
            }
            ZT_LINK& link = o.Links[static_cast<std::size_t>(k)];
            if (ZT_OBJECT* child = Game->FindSerial(link.serial); child != nullptr) {
                f(link, *child);
            }
        }
    };
    switch (ZT_Low16(p[kMode])) {
    case kDetachFromParent: {
        ZT_OBJECT* parent = Game->FindSerial(o.ParentId);
        if (parent == nullptr) {
            break;
        }
        for (ZT_LINK& link : parent->Links) {
            if (link.serial == static_cast<std::int32_t>(o.Serial)) {
                Detach(link, o, keepPose);
                ++Game->search.chainStamp; // the chain tops known no longer hold
                break;
            }
        }
        break;
    }
    case kDetachChildren:
        forChildren([this, keepPose](ZT_LINK& link, ZT_OBJECT& child) {
            Detach(link, child, keepPose);
            ++Game->search.chainStamp; // the chain tops known no longer hold
        });
        break;
    case kStopFollowing:
        LocalFromAbsolute(o);
        o.SavedSync = o.Attrib & kSyncMask;
        o.Attrib |= kSyncMask;
        break;
    case kRestoreFlags: {
        o.Attrib = (o.Attrib & ~kSyncMask) | (o.SavedSync & kSyncMask);
        ZT_OBJECT* parent = Game->FindSerial(o.ParentId);
        if (parent == nullptr) {
            LocalFromAbsolute(o);
            break;
        }
        const std::int32_t t = (o.Attrib & ZT_ATTR_NOSYNC_ANGLE) != 0 ? 0 : parent->World.Angle;
        const float z = (o.Attrib & ZT_ATTR_NOSYNC_SCALE) != 0 ? 1.0f : static_cast<float>(parent->World.Zoom) / 65536.0f;
        const ZT_FLOAT2 origin = (o.Attrib & ZT_ATTR_NOSYNC_POS) != 0 ? ZT_FLOAT2{} : parent->World.Pos;
        const float a = ZT_Radians(t);
        const float dx = o.World.Pos.x - origin.x;
        const float dy = o.World.Pos.y - origin.y;
        LocalFromAbsolute(o);
        if (z != 0.0f) { // a parent scaled to nothing leaves the position as seen
            o.Pos = {(dx * std::cos(a) + dy * std::sin(a)) / z, (-dx * std::sin(a) + dy * std::cos(a)) / z};
            o.Zoom = QD_FloatToInt(static_cast<float>(o.World.Zoom) / 65536.0f / z * 65536.0f);
        }
        o.Angle = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.World.Angle) - static_cast<std::uint32_t>(t));
        ZT_FollowParent(*Game, o, *parent);
        break;
    }
    case kDeleteChild:
        forChildren([this](ZT_LINK& link, ZT_OBJECT& child) {
            link = {};
            Game->KillObject(&child);
        });
        break;
    default:
        break;
    }
    return ZT_CMD_NEXT;
}
