// Movement commands: each arms one movement block in Enter; the effect pass advances it.
#include <algorithm>
#include <cmath>

#include "QD/qd_archive_log.hpp"
#include "QD/qd_logic.hpp"
#include "QD/qd_path.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_services.hpp"
#include "QD/interpreter/zt_script_support.hpp"

namespace {

// The conditions of "Pos. cond.": where the target lies, or that it is nearer than the distance.
enum POS_COND : std::int32_t {
    kTargetOver = 0,
    kTargetDown = 1,
    kTargetLeft = 2,
    kTargetRight = 3,
    kTargetUpperLeft = 4,
    kTargetUpperRight = 5,
    kTargetLowerLeft = 6,
    kTargetLowerRight = 7,
    kTargetBelowDistance = 8,
};

// Ancestors a rotation toward a target subtracts the angles of: far more than an editor's nested
// children reach, and a small bounded cost per cell.
constexpr std::int32_t kMaxChainDepth = 64;

float Length(const ZT_FLOAT2& v) noexcept { return std::sqrt(v.x * v.x + v.y * v.y); }

// Brings `end` within half a turn of `start`, in 32 bits (the differences wrap).
std::int32_t WithinHalfTurn(std::int32_t start, std::int32_t end) noexcept {
    using hvn::detail::WrapAdd;
    using hvn::detail::WrapSub;
    if (WrapSub(end, start) > 32767) {
        end = WrapSub(end, 65536);
    }
    if (WrapSub(end, start) < -32768) {
        end = WrapAdd(end, 65536);
    }
    return end;
}

// The slots of "Speed" and "Path spd", which share their layout.
enum SpeedSlot : std::int32_t {
    kSpeedRelative = 0,
    kSpeedValue = 1,       // hundredths of a pixel a frame, or a percentage
    kSpeedFrames = 2,
    kSpeedClampToZero = 3,
    kSpeedInPercent = 4,
    kSpeedSmoothSeams = 5, // "Path spd" only
};

// The end speed of "Speed" and "Path spd" from a start speed.
float EndSpeed(const std::int32_t* p, float start) noexcept {
    float end = p[kSpeedInPercent] != 0
                    ? static_cast<float>(p[kSpeedValue]) * start * 0.01f
                    : static_cast<float>(p[kSpeedValue]) * 0.01f + (p[kSpeedRelative] != 0 ? start : 0.0f);
    if (p[kSpeedClampToZero] != 0 && end < 0.0f) {
        end = 0.0f;
    }
    return end;
}

} // namespace

// In Enter, sets the velocity, or arms a move to a point over frames; waits by WAIT until the move has ended.
std::int32_t ZT_SCRIPT::CmdMoveXY(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kEasing = 0,
        kToTarget = 1,           // nonzero: move to a point; 0: apply a moving force
        kAbsoluteOrRelative = 2, // point: 0 relative, 1 absolute; force: 0 absolute, 1 relative
        kX = 3,
        kY = 4,
        kFrames = 5,
        kXRangeEnd = 6,
        kYRangeEnd = 7,
        kUseRandomRange = 8,
        kUseVar = 9,             // the next four replace X, Y and the range ends
        kVarX = 10,
        kVarY = 11,
        kVarXRangeEnd = 12,
        kVarYRangeEnd = 13,
        kStopAtTarget = 14,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveXY.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    MoveXY.Active = 1;
    MoveXY.Frames = p[kFrames];
    MoveXY.Count = 0;
    MoveXY.StartX = o.Pos.x;
    MoveXY.StartY = o.Pos.y;
    MoveXY.ToTarget = p[kToTarget];
    MoveXY.Easing = p[kEasing];
    MoveXY.StopAtEnd = p[kStopAtTarget];
    const bool useVar = p[kUseVar] != 0;
    std::int32_t x = useVar ? Var(p[kVarX]) : p[kX];
    std::int32_t y = useVar ? Var(p[kVarY]) : p[kY];
    if (p[kUseRandomRange] != 0) {
        const std::int32_t x2 = useVar ? Var(p[kVarXRangeEnd]) : p[kXRangeEnd];
        const std::int32_t y2 = useVar ? Var(p[kVarYRangeEnd]) : p[kYRangeEnd];
        x = ZT_RandomRange(*this, x, x2);
        y = ZT_RandomRange(*this, y, y2);
    }
    if (p[kToTarget] != 0) {
        MoveXY.EndX = static_cast<float>(x);
        MoveXY.EndY = static_cast<float>(y);
        if (p[kAbsoluteOrRelative] == 0) {
            MoveXY.EndX += MoveXY.StartX;
            MoveXY.EndY += MoveXY.StartY;
        }
        o.Vel = {};
    } else {
        ZT_FLOAT2 v{static_cast<float>(x) * 0.01f, static_cast<float>(y) * 0.01f};
        if (p[kAbsoluteOrRelative] != 0) {
            v.x += o.Vel.x;
            v.y += o.Vel.y;
        }
        o.Vel = v;
        o.MoveDir = ZT_DirectionOf(v.x, v.y);
        MoveXY.StopAtEnd = 0;
    }
    return ZT_CMD_NEXT;
}

// In Enter, arms a turn of the moving direction at a speed over frames; waits by WAIT until it has ended.
std::int32_t ZT_SCRIPT::CmdMovePolar(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kEveryFrame = 0,   // 0: turn once; 1: turn every frame
        kRelativeSpeed = 1,
        kAngle = 2,        // degrees
        kSpeed = 3,        // hundredths of a pixel a frame, or a percentage
        kFrames = 4,
        kClampToZero = 5,
        kInPercent = 6,
        kPercentScale = 7, // nonzero: the speed is a plain factor, not hundredths
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MovePolar.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    MovePolar.Active = 1;
    MovePolar.EveryFrame = p[kEveryFrame];
    MovePolar.Frames = p[kFrames];
    MovePolar.Count = 0;
    MovePolar.Turn = ZT_DegreesToUnits(p[kAngle]);
    MovePolar.Speed = p[kSpeed];
    MovePolar.Direction = o.MoveDir;
    const float v = Length(o.Vel);
    if (p[kInPercent] != 0) {
        const float speed = static_cast<float>(p[kSpeed]);
        MovePolar.Speed = QD_FloatToInt(p[kPercentScale] != 0 ? v * speed : v * speed * 0.01f);
    } else if (p[kRelativeSpeed] != 0) {
        MovePolar.Speed = QD_FloatToInt(static_cast<double>(p[kSpeed]) + QD_FloatToInt(v * 100.0f));
    }
    if (MovePolar.EveryFrame != 1) {
        MovePolar.Direction = static_cast<std::int32_t>(static_cast<std::uint32_t>(o.MoveDir) +
                                                         static_cast<std::uint32_t>(MovePolar.Turn));
    }
    if (p[kClampToZero] != 0 && MovePolar.Speed < 0) {
        MovePolar.Speed = 0;
    }
    return ZT_CMD_NEXT;
}

// In Enter, arms an orbit around itself, its parent or a child to an angle and distance; waits by WAIT until done.
std::int32_t ZT_SCRIPT::CmdMoveOrbit(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kAngle = 0,    // degrees
        kDistance = 1, // pixels
        kRelativeAngle = 2,
        kRelativeDistance = 3,
        kFrames = 4,
        kTarget = 5,   // 0 player, 1 parent, 2 child
        kChildSlot = 6,
        kControlRotation = 7,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveOrbit.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    MoveOrbit.Active = 1;
    MoveOrbit.TurnImage = p[kControlRotation];
    MoveOrbit.Frames = p[kFrames];
    MoveOrbit.Count = 0;
    MoveOrbit.HasTarget = 0;
    MoveOrbit.TargetId = 0;
    if (p[kTarget] < ZT_TARGET_PLAYER || p[kTarget] > ZT_TARGET_CHILD) {
        return ZT_CMD_NEXT;
    }
    MoveOrbit.HasTarget = 1;
    const ZT_OBJECT* target = ZT_FindTarget(*this, p[kTarget], p[kChildSlot]);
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
    std::int64_t end = ZT_DegreesToUnits(p[kAngle]);
    if (p[kRelativeAngle] != 0) {
        end += MoveOrbit.StartAngle;
    }
    MoveOrbit.EndRadius = static_cast<float>(p[kDistance]) + (p[kRelativeDistance] != 0 ? MoveOrbit.StartRadius : 0.0f);
    MoveOrbit.EndAngle = WithinHalfTurn(MoveOrbit.StartAngle, static_cast<std::int32_t>(end));
    MoveOrbit.StartImageDir = o.World.Angle;
    return ZT_CMD_NEXT;
}

// In Enter, arms homing on a target at a speed and turn limit over frames; waits by WAIT until it has ended.
std::int32_t ZT_SCRIPT::CmdMoveHoming(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kTarget = 1,           // 0 player, 1 parent, 2 child, 3-5 enemies
        kRelative = 2,
        kMoveSpeed = 3,        // hundredths of a pixel a frame
        kMaxRotationSpeed = 4, // hundredths of a degree a frame
        kFrames = 5,
        kChildSlot = 6,
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveHoming.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    MoveHoming.Active = 1;
    MoveHoming.TargetId = -1;
    MoveHoming.Frames = p[kFrames];
    MoveHoming.MaxTurn = static_cast<float>(p[kMaxRotationSpeed]) * 0.017453292f * 0.01f;
    MoveHoming.TargetKind = p[kTarget];
    MoveHoming.ChildSlot = p[kChildSlot];
    MoveHoming.Speed = static_cast<float>(p[kMoveSpeed]) * 0.01f + (p[kRelative] != 0 ? Length(Object->Vel) : 0.0f);
    return ZT_CMD_NEXT;
}

// In Enter, arms a zoom to a scale over frames; waits by WAIT until it has ended.
std::int32_t ZT_SCRIPT::CmdMoveScaling(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kRelative = 0,
        kTargetScale = 1, // percent
        kFrames = 2,
        kEasing = 3,
        kUseVar = 4,      // low half: take the scale from a variable; high half: its number
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MoveScaling.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    const std::int32_t scale = ZT_Low16(p[kUseVar]) != 0 ? Var(ZT_High16(p[kUseVar])) : p[kTargetScale];
    MoveScaling.Active = 1;
    MoveScaling.StartZoom = Object->Zoom;
    // In 32 bits: the product wraps before the division.
    MoveScaling.EndZoom = QD_Div(hvn::detail::WrapMul(scale, p[kRelative] != 0 ? Object->Zoom : 65536), 100);
    MoveScaling.Easing = p[kEasing];
    MoveScaling.Frames = p[kFrames];
    MoveScaling.Count = 0;
    return ZT_CMD_NEXT;
}

// In Enter, arms a turn of the image direction to an angle or toward a target; waits by WAIT until it has ended.
std::int32_t ZT_SCRIPT::CmdMoveRotate(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kRelative = 0,
        kTargetAngle = 1,    // degrees
        kFrames = 2,
        kTarget = 3,         // 0 the angle, 1 player, 2 parent, 3 child
        kChildSlot = 4,
        kFitMovingForce = 5,
        kEasing = 6,
        kUseVar = 7,         // low half: take the angle from a variable; high half: its number
        kConsiderParent = 8, // byte 0: the angle is in the parent's frame
    };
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
    MoveRotate.FitVelocity = p[kFitMovingForce];
    MoveRotate.StartAngle = o.Angle;
    MoveRotate.TargetId = 0;
    MoveRotate.Easing = p[kEasing];
    const std::int32_t kind = p[kTarget];
    if (kind >= 1 && kind <= 3) {
        MoveRotate.HasTarget = 1;
        const ZT_OBJECT* target = ZT_FindTarget(*this, kind - 1, p[kChildSlot]);
        if (target != nullptr) {
            MoveRotate.TargetId = static_cast<std::int32_t>(target->Serial);
            std::int32_t end = ZT_DirectionTo(o.World.Pos.x, o.World.Pos.y, *target);
            if ((p[kConsiderParent] & 0xFF) != 0 && o.ParentId != 0) {
                // A cell walks at most kMaxChainDepth ancestors (serials could also form a loop).
                std::int32_t steps = std::min(Game->lists.objects.Count(), kMaxChainDepth);
                const ZT_OBJECT* up = Game->FindSerial(o.ParentId);
                for (; up != nullptr && steps-- > 0; up = Game->FindSerial(up->ParentId)) {
                    ++Game->search.visits;
                    end = static_cast<std::int32_t>((static_cast<std::uint32_t>(end) - static_cast<std::uint32_t>(up->Angle)) & 0xFFFF);
                }
                if (up != nullptr && steps < 0 && !Game->search.depthWarned) {
                    Game->search.depthWarned = true;
                    QD_LogArchive(hvn::LogKind::Warning, "A rotation toward a target counted only the nearest 64 "
                                                         "ancestors of its object's parent chain");
                }
            }
            MoveRotate.EndAngle = end;
        }
    } else if (kind == 0) {
        const std::int32_t angle = ZT_Low16(p[kUseVar]) != 0 ? Var(ZT_High16(p[kUseVar])) : p[kTargetAngle];
        MoveRotate.EndAngle = static_cast<std::int32_t>(ZT_DegreesToUnits(angle) +
                                                        static_cast<std::int64_t>(p[kRelative] != 0 ? o.Angle : 0));
    }
    MoveRotate.EndAngle = WithinHalfTurn(MoveRotate.StartAngle, MoveRotate.EndAngle);
    MoveRotate.Frames = p[kFrames];
    MoveRotate.Count = 0;
    return ZT_CMD_NEXT;
}

// In Enter, arms a change of speed along the moving direction; waits by WAIT until it has ended.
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
    MoveSpeed.Frames = cell.PARAM[kSpeedFrames];
    MoveSpeed.Count = 0;
    return ZT_CMD_NEXT;
}

// In Enter, puts the object on a path from where it stands (not under two points); waits by WAIT until it has ended.
std::int32_t ZT_SCRIPT::CmdMovePath(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kUseFixedSpeed = 2, // 1: at a speed; else the points' own timing
        kPath = 4,          // the path, stored here by the link pass
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MovePath.Active == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    MovePath.Active = 0;
    const QD_PATH* path = QD_MngCast<QD_PATH>(cell.ParamRef(kPath));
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
    MovePath.UseSpeed = cell.PARAM[kUseFixedSpeed];
    MovePath.Speed = Length(o.Vel);
    return ZT_CMD_NEXT;
}

// In Enter, arms a change of the path's speed; waits by WAIT until it has ended.
std::int32_t ZT_SCRIPT::CmdMovePathSpeed(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, MovePath.SpeedActive == 0);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    MovePath.SpeedStart = MovePath.Speed;
    MovePath.SpeedActive = 1;
    MovePath.Smooth = cell.PARAM[kSpeedSmoothSeams];
    MovePath.SpeedEnd = EndSpeed(cell.PARAM, MovePath.Speed);
    MovePath.SpeedFrames = cell.PARAM[kSpeedFrames];
    MovePath.SpeedCount = 0;
    return ZT_CMD_NEXT;
}

// In Enter, stops the chosen movements, the velocity and the joints' moves; waits by WAIT.
std::int32_t ZT_SCRIPT::CmdMoveStop(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kStopXY = 0,
        kStopPolar = 1,
        kStopHoming = 2,
        kStopScaling = 3,
        kStopRotate = 4,
        kStopSpeed = 5,
        kStopPath = 6,
        kSetSpeedToZero = 7,
        kStopOrbit = 8,
        kStopJointFK = 9, // low half
    };
    if (task.Phase == ZT_PHASE_RUN) {
        return WaitDone(task, cell, true);
    }
    if (task.Phase != ZT_PHASE_ENTER) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    ZT_OBJECT& o = *Object;
    if (p[kStopXY] != 0) MoveXY.Active = 0;
    if (p[kStopPolar] != 0) MovePolar.Active = 0;
    if (p[kStopHoming] != 0) MoveHoming.Active = 0;
    if (p[kStopScaling] != 0) MoveScaling.Active = 0;
    if (p[kStopRotate] != 0) MoveRotate.Active = 0;
    if (p[kStopSpeed] != 0) MoveSpeed.Active = 0;
    if (p[kStopPath] != 0) MovePath.Active = 0;
    if (p[kStopOrbit] != 0) MoveOrbit.Active = 0;
    if (p[kSetSpeedToZero] != 0) {
        o.Vel = {};
        o.World.Vel = {};
    }
    if (ZT_Low16(p[kStopJointFK]) != 0) {
        Game->scriptServices->StopJointFK(o);
    }
    return ZT_CMD_NEXT;
}

// In Run, branches right when the object is past the target on the chosen side or near it, else goes on.
std::int32_t ZT_SCRIPT::CmdMovePosCond(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kTarget = 0, // 0 player, 1 parent, 2 child
        kChildSlot = 1,
        kDistance = 2,
        kCondition = 3,
    };
    if (task.Phase != ZT_PHASE_RUN) {
        return ZT_CMD_NEXT;
    }
    const std::int32_t* p = cell.PARAM;
    if (p[kTarget] < 0 || p[kTarget] > 2) {
        return ZT_CMD_NEXT;
    }
    const ZT_OBJECT* target = ZT_FindTarget(*this, p[kTarget], p[kChildSlot]);
    if (target == nullptr) {
        return ZT_CMD_NEXT;
    }
    const ZT_FLOAT2 s = Object->World.Pos;
    const ZT_FLOAT2 t = target->World.Pos;
    bool holds = false;
    switch (p[kCondition]) {
    case kTargetOver: holds = s.y > t.y; break;
    case kTargetDown: holds = t.y > s.y; break;
    case kTargetLeft: holds = s.x > t.x; break;
    case kTargetRight: holds = t.x > s.x; break;
    case kTargetUpperLeft: holds = s.x > t.x && s.y > t.y; break;
    case kTargetUpperRight: holds = t.x > s.x && s.y > t.y; break;
    case kTargetLowerLeft: holds = s.x > t.x && t.y > s.y; break;
    case kTargetLowerRight: holds = t.x > s.x && t.y > s.y; break;
    case kTargetBelowDistance: {
        const float dx = t.x - s.x;
        const float dy = t.y - s.y;
        holds = std::sqrt(dx * dx + dy * dy) < static_cast<float>(p[kDistance]);
        break;
    }
    default: break;
    }
    return holds ? ZT_CMD_RIGHT : ZT_CMD_NEXT;
}

// In Enter, starts a joint's move to an angle and distance; waits by WAIT until it has ended (no such joint: at once).
std::int32_t ZT_SCRIPT::CmdMoveJointFK(ZT_SCRIPT_TASK& task, const QD_LOGIC& cell) {
    enum Slot : std::int32_t {
        kJoint = 0,      // low half: joint number; high half: transition frames
        kAngle = 1,      // low half: degrees; high half: relative
        kDistance = 2,   // low half: pixels; high half: relative
        kFactors = 3,    // low and high halves: the child joints' convergence and transfer (percent)
        kLastFactor = 4, // low half: the third factor (percent)
    };
    const std::int32_t* p = cell.PARAM;
    const std::int32_t joint = ZT_Low16(p[kJoint]);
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
    request.Frames = ZT_High16(p[kJoint]);
    request.Angle = static_cast<float>(ZT_Low16(p[kAngle])) * 0.017453292f;
    request.RelativeAngle = ZT_High16(p[kAngle]) != 0;
    request.Distance = static_cast<float>(ZT_Low16(p[kDistance]));
    request.RelativeDistance = ZT_High16(p[kDistance]) != 0;
    request.Factors = {static_cast<float>(ZT_Low16(p[kFactors])) * 0.01f, static_cast<float>(ZT_High16(p[kFactors])) * 0.01f,
                       static_cast<float>(ZT_Low16(p[kLastFactor])) * 0.01f};
    services->StartJointFK(*Object, request);
    return ZT_CMD_NEXT;
}
