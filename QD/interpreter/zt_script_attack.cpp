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
constexpr std::int32_t kAllChildren = 16;
constexpr std::int32_t kChildPriority[10] = {5, 4, 3, 2, 1, -1, -2, -3, -4, -5};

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

std::int32_t ZT_SCRIPT::CmdAttackShot(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, Shot.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_SHOT_PARAMS& s = Shot.Params;
    Shot.Active = 1;
    if (p[15] == 0) {
        s = {};
        s.Mode = p[0];
        s.Number = ZT_Low16(p[1]);
        s.Clearance = ZT_Low16(p[2]);
        s.Interval = ZT_Low16(p[3]);
        s.Count = ZT_Low16(p[4]);
        s.Aim = p[5];
        s.Angle = ZT_Low16(p[6]);
        s.Speed = ZT_Low16(p[7]);
        s.X = ZT_Low16(p[12]);
        s.Y = ZT_Low16(p[13]);
        s.Flags = p[14] & 1;
        s.Bullet = QD_MngCast<QD_OBJECT>(cell.refA);
        s.Sound = QD_MngCast<QD_SOUND>(cell.refB);
        Shot.ParamA = 0;
        Shot.ParamB = 0;
    } else if (p[15] == 1) {
        s.Mode = p[0];
        s.Aim = p[1];
        s.Bullet = QD_MngCast<QD_OBJECT>(cell.refA);
        s.Sound = QD_MngCast<QD_SOUND>(cell.refB);
        s.Flags = p[6];
        s.Number = ZT_Low16(p[7]);
        s.Clearance = ZT_High16(p[7]);
        s.Interval = ZT_Low16(p[8]);
        s.Count = ZT_High16(p[8]);
        s.Angle = ZT_Low16(p[9]);
        s.Speed = ZT_High16(p[9]);
        s.X = ZT_Low16(p[10]);
        s.Y = ZT_High16(p[10]);
        const bool passOwn = (s.Flags & 2) != 0;
        Shot.ParamA = passOwn ? Object->ParamA : ZT_Low16(p[11]);
        Shot.ParamB = passOwn ? Object->ParamB : ZT_High16(p[11]);
        struct VarField {
            std::int32_t bit;
            std::int32_t word;
            std::int32_t byte;
            std::int32_t ZT_SHOT_PARAMS::*field;
        };
        static constexpr VarField kVars[] = {
            {2, 12, 0, &ZT_SHOT_PARAMS::Number}, {3, 12, 1, &ZT_SHOT_PARAMS::Interval},
            {4, 12, 2, &ZT_SHOT_PARAMS::Angle},  {5, 12, 3, &ZT_SHOT_PARAMS::Clearance},
            {6, 13, 0, &ZT_SHOT_PARAMS::Count},  {7, 13, 1, &ZT_SHOT_PARAMS::Speed},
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

std::int32_t ZT_SCRIPT::CmdAttackBarrage(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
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
    const QD_DANMAK* barrage = QD_MngCast<QD_DANMAK>(cell.ParamRef(10));
    if (barrage == nullptr) {
        return ZT_CMD_NEXT;
    }
    ZT_DANMAK* d = Game->AddDanmak(barrage, QD_MngCast<QD_OBJECT>(cell.ParamRef(12)), Object);
    if (d != nullptr) {
        d->OffScreen = p[8] != 0;
        d->X = static_cast<float>(p[6]);
        d->Y = static_cast<float>(p[7]);
        d->ParamA = ZT_Low16(p[9]);
        d->ParamB = ZT_High16(p[9]);
        d->Sound = QD_MngCast<QD_SOUND>(cell.ParamRef(14));
        Danmak = d;
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdAttackStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    Shot.Active = 0;
    if (Object->EmitterCount > 0) {
        Game->RemoveDanmaks(Object);
        Danmak = nullptr;
    }
    Game->scriptServices->FinishFormations(*Object);
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdAttackChild(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t slot = p[0];
    if (slot < 0 || slot >= ZT_OBJECT_HEAD::kLinks) {
        ReportRange(4, slot);
        return ZT_CMD_NEXT;
    }
    ZT_OBJECT& parent = *Object;
    ZT_OBJECT* child = Game->CreateObject(QD_MngCast<QD_OBJECT>(cell.ParamRef(14)));
    if (child == nullptr) {
        return ZT_CMD_NEXT;
    }
    child->SyncFlags |= 1;
    child->ChildPriority = p[5] >= 0 && p[5] < 10 ? kChildPriority[p[5]] : 0;
    const bool passOwn = (p[13] & 1) != 0;
    child->ParamA = passOwn ? parent.ParamA : ZT_Low16(p[12]);
    child->ParamB = passOwn ? parent.ParamB : ZT_High16(p[12]);
    child->ParentId = static_cast<std::int32_t>(parent.Serial);
    child->OwnerPlayer = parent.OwnerPlayer;
    parent.Links[static_cast<std::size_t>(slot)] = {static_cast<std::int32_t>(child->Serial), child};

    const ZT_OBJECT* player = ZT_PlayerObject(*Game);
    if (p[6] == 0) {
        child->Pos = {static_cast<float>(p[3]), static_cast<float>(p[4])};
    } else if (p[6] == 1) {
        std::int64_t base = 0;
        if (p[7] == 0) {
            base = -static_cast<std::int64_t>(parent.Angle);
        } else if (p[7] == 2 && player != nullptr) {
            base = static_cast<std::int64_t>(ZT_DirectionTo(parent.Pos.x, parent.Pos.y, *player)) - parent.Angle;
        }
        const auto a = static_cast<std::int32_t>(base + ZT_DegreesToUnits(p[8]));
        const float r = ZT_Radians(a);
        child->Pos = {-std::sin(r) * static_cast<float>(p[9]), std::cos(r) * static_cast<float>(p[9])};
    }
    ZT_FollowParent(*Game, *child, parent);

    std::int64_t dir = 0;
    switch (p[10]) {
    case 1:
        dir = parent.Angle;
        break;
    case 2:
        dir = ZT_DirectionTo(parent.Pos.x, parent.Pos.y, *child);
        break;
    case 3:
        dir = player != nullptr ? ZT_DirectionTo(child->World.Pos.x, child->World.Pos.y, *player) : 0;
        break;
    default:
        break;
    }
    dir += ZT_DegreesToUnits(p[11]);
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
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdAttackFlash(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, Flash.Active == 0);
    }
    if (task.Phase == ZT_PHASE_ENTER) {
        Flash.Active = 1;
        Flash.Frames = cell.PARAM[2];
        Flash.Object = QD_MngCast<QD_OBJECT>(cell.ParamRef(4));
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdAttackFormation(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    const std::int32_t* p = cell.PARAM;
    if (task.Phase == ZT_PHASE_ENTER) {
        ZT_FORMATION request;
        request.Cell = &cell;
        request.Owner = Object;
        request.Task = &task;
        request.Group = QD_MngCast<QD_GROUP>(cell.ParamRef(10));
        request.BonusItem = QD_MngCast<QD_OBJECT>(cell.ParamRef(12));
        request.X = static_cast<float>(p[3]);
        request.Y = static_cast<float>(p[4]);
        const bool passOwn = (p[9] & 1) != 0;
        request.ParamA = passOwn ? Object->ParamA : ZT_Low16(p[6]);
        request.ParamB = passOwn ? Object->ParamB : ZT_High16(p[6]);
        task.Formation = Game->scriptServices->AddFormation(request);
        return ZT_CMD_NEXT;
    }
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    switch (cell.WAIT) {
    case 1:
        if (ZT_High16(p[5]) != 0) {
            return task.Formation != nullptr ? ZT_CMD_WAIT : ZT_CMD_NEXT;
        }
        return task.Formation == nullptr || task.Formation->Finished != 0 ? ZT_CMD_NEXT : ZT_CMD_WAIT;
    case 2:
    case 3:
        return WaitDone(task, cell, true);
    default:
        return ZT_CMD_NEXT;
    }
}

std::int32_t ZT_SCRIPT::CmdAttackRelationship(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t slot = ZT_High16(p[0]);
    const bool keepPose = ZT_Low16(p[1]) != 0;
    ZT_OBJECT& o = *Object;
    // Runs `f` on the live child of the slot, or of every slot for 16.
    auto forChildren = [&](auto&& f) {
        if (slot != kAllChildren && (slot < 0 || slot >= ZT_OBJECT_HEAD::kLinks)) {
            ReportRange(4, slot);
            return;
        }
        for (std::int32_t k = 0; k < ZT_OBJECT_HEAD::kLinks; ++k) {
            if (slot != kAllChildren && k != slot) {
                continue;
            }
            ZT_LINK& link = o.Links[static_cast<std::size_t>(k)];
            if (ZT_OBJECT* child = Game->FindSerial(link.serial); child != nullptr) {
                f(link, *child);
            }
        }
    };
    switch (ZT_Low16(p[0])) {
    case 0: {
        ZT_OBJECT* parent = Game->FindSerial(o.ParentId);
        if (parent == nullptr) {
            break;
        }
        for (ZT_LINK& link : parent->Links) {
            if (link.serial == static_cast<std::int32_t>(o.Serial)) {
                Detach(link, o, keepPose);
                break;
            }
        }
        break;
    }
    case 1:
        forChildren([keepPose](ZT_LINK& link, ZT_OBJECT& child) { Detach(link, child, keepPose); });
        break;
    case 2:
        LocalFromAbsolute(o);
        o.SavedSync = o.Attrib & kSyncMask;
        o.Attrib |= kSyncMask;
        break;
    case 3: {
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
            o.Zoom = ZT_Trunc(static_cast<float>(o.World.Zoom) / 65536.0f / z * 65536.0f);
        }
        o.Angle = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.World.Angle) - static_cast<std::uint32_t>(t));
        ZT_FollowParent(*Game, o, *parent);
        break;
    }
    case 4:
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
