// Movement commands: each arms one movement block in Enter; the effect pass advances it.
#include <cmath>

#include "QD/qd_logic.hpp"
#include "QD/qd_path.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

float Length(const ZT_FLOAT2& v) noexcept { return std::sqrt(v.x * v.x + v.y * v.y); }

// Brings `end` within half a turn of `start`.
std::int32_t WithinHalfTurn(std::int32_t start, std::int32_t end) noexcept {
    std::int64_t e = end;
    if (e - start > 32767) {
        e -= 65536;
    }
    if (e - start < -32768) {
        e += 65536;
    }
    return static_cast<std::int32_t>(e);
}

// The end speed of "Speed" and "Path spd" from a start speed.
float EndSpeed(const std::int32_t* p, float start) noexcept {
    float end = p[4] != 0 ? static_cast<float>(p[1]) * start * 0.01f
                          : static_cast<float>(p[1]) * 0.01f + (p[0] != 0 ? start : 0.0f);
    if (p[3] != 0 && end < 0.0f) {
        end = 0.0f;
    }
    return end;
}

} // namespace

std::int32_t ZT_SCRIPT::CmdMoveXY(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveXY.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    MoveXY.Active = 1;
    MoveXY.Frames = p[5];
    MoveXY.Count = 0;
    MoveXY.StartX = o.Pos.x;
    MoveXY.StartY = o.Pos.y;
    MoveXY.ToTarget = p[1];
    MoveXY.Easing = p[0];
    MoveXY.StopAtEnd = p[14];
    const bool useVar = p[9] != 0;
    std::int32_t x = useVar ? Var(p[10]) : p[3];
    std::int32_t y = useVar ? Var(p[11]) : p[4];
    if (p[8] != 0) {
        const std::int32_t x2 = useVar ? Var(p[12]) : p[6];
        const std::int32_t y2 = useVar ? Var(p[13]) : p[7];
        x = ZT_RandomRange(*this, x, x2);
        y = ZT_RandomRange(*this, y, y2);
    }
    if (p[1] != 0) {
        MoveXY.EndX = static_cast<float>(x);
        MoveXY.EndY = static_cast<float>(y);
        if (p[2] == 0) {
            MoveXY.EndX += MoveXY.StartX;
            MoveXY.EndY += MoveXY.StartY;
        }
        o.Vel = {};
    } else {
        ZT_FLOAT2 v{static_cast<float>(x) * 0.01f, static_cast<float>(y) * 0.01f};
        if (p[2] != 0) {
            v.x += o.Vel.x;
            v.y += o.Vel.y;
        }
        o.Vel = v;
        o.MoveDir = ZT_DirectionOf(v.x, v.y);
        MoveXY.StopAtEnd = 0;
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMovePolar(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MovePolar.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    MovePolar.Active = 1;
    MovePolar.EveryFrame = p[0];
    MovePolar.Frames = p[4];
    MovePolar.Count = 0;
    MovePolar.Turn = ZT_DegreesToUnits(p[2]);
    MovePolar.Speed = p[3];
    MovePolar.Direction = o.MoveDir;
    const float v = Length(o.Vel);
    if (p[6] != 0) {
        MovePolar.Speed = ZT_Trunc(p[7] != 0 ? v * static_cast<float>(p[3]) : v * static_cast<float>(p[3]) * 0.01f);
    } else if (p[1] != 0) {
        MovePolar.Speed = ZT_Trunc(static_cast<double>(p[3]) + ZT_Trunc(v * 100.0f));
    }
    if (MovePolar.EveryFrame != 1) {
        MovePolar.Direction = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.MoveDir) +
                                                         static_cast<std::uint32_t>(MovePolar.Turn));
    }
    if (p[5] != 0 && MovePolar.Speed < 0) {
        MovePolar.Speed = 0;
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMoveOrbit(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveOrbit.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    MoveOrbit.Active = 1;
    MoveOrbit.TurnImage = p[7];
    MoveOrbit.Frames = p[4];
    MoveOrbit.Count = 0;
    MoveOrbit.HasTarget = 0;
    MoveOrbit.TargetId = 0;
    if (p[5] < 0 || p[5] > 2) {
        return ZT_CMD_NEXT;
    }
    MoveOrbit.HasTarget = 1;
    const ZT_OBJECT* target = ZT_FindTarget(*this, p[5], p[6]);
    MoveOrbit.TargetId = target != nullptr ? static_cast<std::int32_t>(target->Serial) : 0;
    if (target == nullptr) {
        return ZT_CMD_NEXT;
    }
    // The angle the orbit step turns back into this object's place: (sin a, -cos a) points from
    // the target to the object, which is the direction from the object to the target.
    MoveOrbit.StartAngle = ZT_DirectionTo(o.World.Pos.x, o.World.Pos.y, *target);
    const float dx = o.World.Pos.x - target->World.Pos.x;
    const float dy = o.World.Pos.y - target->World.Pos.y;
    MoveOrbit.StartRadius = std::sqrt(dx * dx + dy * dy);
    std::int64_t end = ZT_DegreesToUnits(p[0]);
    if (p[2] != 0) {
        end += MoveOrbit.StartAngle;
    }
    MoveOrbit.EndRadius = static_cast<float>(p[1]) + (p[3] != 0 ? MoveOrbit.StartRadius : 0.0f);
    MoveOrbit.EndAngle = WithinHalfTurn(MoveOrbit.StartAngle, static_cast<std::int32_t>(end));
    MoveOrbit.StartImageDir = o.World.Angle;
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMoveHoming(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveHoming.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    MoveHoming.Active = 1;
    MoveHoming.TargetId = -1;
    MoveHoming.Frames = p[5];
    MoveHoming.MaxTurn = static_cast<float>(p[4]) * 0.017453292f * 0.01f;
    MoveHoming.TargetKind = p[1];
    MoveHoming.ChildSlot = p[6];
    MoveHoming.Speed = static_cast<float>(p[3]) * 0.01f + (p[2] != 0 ? Length(Object->Vel) : 0.0f);
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMoveScaling(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveScaling.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int64_t scale = ZT_Low16(p[4]) != 0 ? Var(ZT_High16(p[4])) : p[1];
    MoveScaling.Active = 1;
    MoveScaling.StartZoom = Object->Zoom;
    MoveScaling.EndZoom = static_cast<std::int32_t>(p[0] != 0 ? scale * Object->Zoom / 100 : scale * 65536 / 100);
    MoveScaling.Easing = p[3];
    MoveScaling.Frames = p[2];
    MoveScaling.Count = 0;
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMoveRotate(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveRotate.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    MoveRotate.Active = 1;
    MoveRotate.HasTarget = 0;
    MoveRotate.FitVelocity = p[5];
    MoveRotate.StartAngle = o.Angle;
    MoveRotate.TargetId = 0;
    MoveRotate.Easing = p[6];
    const std::int32_t kind = p[3];
    if (kind >= 1 && kind <= 3) {
        MoveRotate.HasTarget = 1;
        const ZT_OBJECT* target = ZT_FindTarget(*this, kind - 1, p[4]);
        if (target != nullptr) {
            MoveRotate.TargetId = static_cast<std::int32_t>(target->Serial);
            std::int32_t end = ZT_DirectionTo(o.World.Pos.x, o.World.Pos.y, *target);
            if ((p[8] & 0xFF) != 0 && o.ParentId != 0) {
                // Bounded walk: serials could form a loop.
                std::int32_t steps = Game->objects.Count();
                for (const ZT_OBJECT* up = Game->FindSerial(o.ParentId); up != nullptr && steps-- > 0;
                     up = Game->FindSerial(up->ParentId)) {
                    end = static_cast<std::int32_t>((static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(up->Angle)) & 0xFFFF);
                }
            }
            MoveRotate.EndAngle = end;
        }
    } else if (kind == 0) {
        const std::int32_t angle = ZT_Low16(p[7]) != 0 ? Var(ZT_High16(p[7])) : p[1];
        MoveRotate.EndAngle = static_cast<std::int32_t>(ZT_DegreesToUnits(angle) + static_cast<std::int64_t>(p[0] != 0 ? o.Angle : 0));
    }
    MoveRotate.EndAngle = WithinHalfTurn(MoveRotate.StartAngle, MoveRotate.EndAngle);
    MoveRotate.Frames = p[2];
    MoveRotate.Count = 0;
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMoveSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveSpeed.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    MoveSpeed.Active = 1;
    MoveSpeed.StartSpeed = Length(Object->Vel);
    MoveSpeed.EndSpeed = EndSpeed(cell.PARAM, MoveSpeed.StartSpeed);
    MoveSpeed.Frames = cell.PARAM[2];
    MoveSpeed.Count = 0;
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMovePath(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MovePath.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    MovePath.Active = 0;
    const QD_PATH* path = QD_MngCast<QD_PATH>(cell.ParamRef(4));
    if (path == nullptr || path->points.Count() < 2) {
        return ZT_CMD_NEXT;
    }
    const ZT_OBJECT& o = *Object;
    MovePath.Active = 1;
    MovePath.Waiting = 0;
    MovePath.Path = path;
    MovePath.Frame = 0;
    MovePath.Progress = 0.0f;
    MovePath.Segment = 0;
    MovePath.OriginX = o.Pos.x;
    MovePath.OriginY = o.Pos.y;
    MovePath.Scale = path->points[0].SCLX;
    MovePath.Angle = ZT_DegreesToUnits(path->points[0].ANG);
    MovePath.UseSpeed = cell.PARAM[2];
    MovePath.Speed = Length(o.Vel);
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMovePathSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MovePath.SpeedActive == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    MovePath.SpeedStart = MovePath.Speed;
    MovePath.SpeedActive = 1;
    MovePath.Smooth = cell.PARAM[5];
    MovePath.SpeedEnd = EndSpeed(cell.PARAM, MovePath.Speed);
    MovePath.SpeedFrames = cell.PARAM[2];
    MovePath.SpeedCount = 0;
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMoveStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    if (p[0] != 0) MoveXY.Active = 0;
    if (p[1] != 0) MovePolar.Active = 0;
    if (p[2] != 0) MoveHoming.Active = 0;
    if (p[3] != 0) MoveScaling.Active = 0;
    if (p[4] != 0) MoveRotate.Active = 0;
    if (p[5] != 0) MoveSpeed.Active = 0;
    if (p[6] != 0) MovePath.Active = 0;
    if (p[8] != 0) MoveOrbit.Active = 0;
    if (p[7] != 0) {
        o.Vel = {};
        o.World.Vel = {};
    }
    if (ZT_Low16(p[9]) != 0) {
        Game->scriptServices->StopJointFK(o);
    }
    return ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMovePosCond(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    if (p[0] < 0 || p[0] > 2) {
        return ZT_CMD_NEXT;
    }
    const ZT_OBJECT* target = ZT_FindTarget(*this, p[0], p[1]);
    if (target == nullptr) {
        return ZT_CMD_NEXT;
    }
    const ZT_FLOAT2 s = Object->World.Pos;
    const ZT_FLOAT2 t = target->World.Pos;
    bool holds = false;
    switch (p[3]) {
    case 0: holds = s.y > t.y; break;
    case 1: holds = t.y > s.y; break;
    case 2: holds = s.x > t.x; break;
    case 3: holds = t.x > s.x; break;
    case 4: holds = s.x > t.x && s.y > t.y; break;
    case 5: holds = t.x > s.x && s.y > t.y; break;
    case 6: holds = s.x > t.x && t.y > s.y; break;
    case 7: holds = t.x > s.x && t.y > s.y; break;
    case 8: {
        const float dx = t.x - s.x;
        const float dy = t.y - s.y;
        holds = std::sqrt(dx * dx + dy * dy) < static_cast<float>(p[2]);
        break;
    }
    default: break;
    }
    return holds ? ZT_CMD_RIGHT : ZT_CMD_NEXT;
}

std::int32_t ZT_SCRIPT::CmdMoveJointFK(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    const std::int32_t* p = cell.PARAM;
    const std::int32_t joint = ZT_Low16(p[0]);
    ZT_SCRIPT_SERVICES* services = Game->scriptServices;
    const bool exists = joint >= 0 && joint < services->JointCount(*Object);
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, !exists || !services->JointFKActive(*Object, joint));
    }
    if (task.Phase != ZT_PHASE_ENTER || !exists) {
        return ZT_CMD_NEXT;
    }
    ZT_JOINT_FK request;
    request.Joint = joint;
    request.Frames = ZT_High16(p[0]);
    request.Angle = static_cast<float>(ZT_Low16(p[1])) * 0.017453292f;
    request.RelativeAngle = ZT_High16(p[1]) != 0;
    request.Distance = static_cast<float>(ZT_Low16(p[2]));
    request.RelativeDistance = ZT_High16(p[2]) != 0;
    request.Factors = {static_cast<float>(ZT_Low16(p[3])) * 0.01f, static_cast<float>(ZT_High16(p[3])) * 0.01f,
                       static_cast<float>(ZT_Low16(p[4])) * 0.01f};
    services->StartJointFK(*Object, request);
    return ZT_CMD_NEXT;
}
