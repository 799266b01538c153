// The effect pass of a task-script context: the tweens and effects commands arm, advanced once
// per frame after the tasks, in a fixed order. Replays depend on the float arithmetic as written.
#include <cmath>
#include <cstdlib>

#include "QD/qd_path.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/interpreter/zt_script.hpp"
#include "QD/interpreter/zt_script_support.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

constexpr float kEffectTwoPi = 6.2831855f;

// t of a frame-counting tween; a tween armed with no frames is at its end.
float TweenT(std::int32_t count, std::int32_t frames) noexcept {
    // The steps below raise Count before calling this, so a 4-frame tween gets 0.25, 0.5, 0.75 and
    // then 1, and does not show its start value again. Nothing is clamped here; the steps end the
    // tween once Count reaches Frames.
    return frames > 0 ? static_cast<float>(count) / static_cast<float>(frames) : 1.0f;
}

} // namespace

// Maps progress t to an eased weight that runs from 0 at t 0 to 1 at t 1, up to float rounding,
// for a caller to blend start and end with. At t 0.5 ACCEL gives about 0.29 and RAPID_ACCEL its
// square, about 0.09; the DECEL pair mirrors them with about 0.71 and 0.91.
float Ease(std::int32_t method, float t) noexcept {
    switch (method) {
    case ZT_EASE_ACCEL:
        return 1.0f - std::sin((1.0f - t) * ZT_kHalfPi);
    case ZT_EASE_RAPID_ACCEL: {
        const float v = 1.0f - std::sin((1.0f - t) * ZT_kHalfPi);
        return v * v;
    }
    case ZT_EASE_DECEL:
        return std::sin(t * ZT_kHalfPi);
    case ZT_EASE_RAPID_DECEL: {
        const float v = 1.0f - std::sin(t * ZT_kHalfPi);
        return 1.0f - v * v;
    }
    case ZT_EASE_ACCEL_DECEL:
        return t - std::sin(kEffectTwoPi * t) / kEffectTwoPi;
    case ZT_EASE_RAPID_ACCEL_DECEL: {
        // Takes the ACCEL_DECEL curve as u and bends it further about its middle. For u 0.25, v is
        // -0.5 and g is 0.5, so the result is 0.75 x -1 x 0.5 + 0.5 = 0.125; u 0.5 stays at 0.5.
        const float u = t - std::sin(kEffectTwoPi * t) / kEffectTwoPi;
        const float v = 2.0f * u - 1.0f;
        const float g = 1.0f - std::fabs(v);
        return (1.0f - g * g) * (v > 0.0f ? 1.0f : -1.0f) * 0.5f + 0.5f;
    }
    default: // ZT_EASE_CONSTANT
        return t;
    }
}

// Cubic Hermite blend from p1 at t 0 to p2 at t 1, with end tangents s x (p2 - p0) and s x (p3 -
// p1). Points 0, 10, 20, 30 with t and s at 0.5 give 5 + 10 + 1.25 - 1.25 = 15. The factors are
// integer literals, so the float version is not promoted to double.
template <class T>
static T Cardinal(T p0, T p1, T p2, T p3, T t, T s) noexcept {
    const T t2 = t * t;
    const T t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1 + (3 * t2 - 2 * t3) * p2 + (t3 - 2 * t2 + t) * s * (p2 - p0) +
           (t3 - t2) * s * (p3 - p1);
}
float CardinalPoint(float p0, float p1, float p2, float p3, float t, float s) noexcept {
    return Cardinal(p0, p1, p2, p3, t, s);
}
double CardinalPoint(double p0, double p1, double p2, double p3, double t, double s) noexcept {
    return Cardinal(p0, p1, p2, p3, t, s);
}

// Order decides who wins: the XY, polar, orbit and homing steps each write Vel, so the last one to
// do so stands. Rotate and speed come later because they reshape the Vel those steps left. The
// fades are called without a test since each one has its own Active.
void ZT_SCRIPT::RunEffects() {
    if (MoveXY.Active != 0) StepMoveXY();
    if (MovePolar.Active != 0) StepMovePolar();
    if (MoveOrbit.Active != 0) StepMoveOrbit();
    if (MoveHoming.Active != 0) StepMoveHoming();
    if (MoveScaling.Active != 0) StepMoveScaling();
    if (MoveRotate.Active != 0) StepMoveRotate();
    if (MoveSpeed.Active != 0) StepMoveSpeed();
    if (MovePath.Active != 0) StepMovePath();
    if (Shot.Active != 0) StepShot();
    if (Flash.Active != 0) StepFlash();
    if (Menu.Active != 0) StepMenu();
    if (Shake.Active != 0) StepShake();
    if (ColorTween[0].Active != 0) StepColorTween(0);
    if (ColorTween[1].Active != 0) StepColorTween(1);
    StepEffectFades();
}

void ZT_SCRIPT::StepMoveXY() {
    ZT_OBJECT& o = *Object;
    ++MoveXY.Count;
    // With ToTarget 0 the step only counts frames and leaves Vel as it is.
    if (MoveXY.ToTarget != 0) {
        const float e = Ease(MoveXY.Easing, TweenT(MoveXY.Count, MoveXY.Frames));
        // Equal ends skip the blend, since (1 - e) x a + e x a can round to something slightly off
        // a and make a still axis creep.
        const float x = MoveXY.StartX == MoveXY.EndX ? MoveXY.StartX : (1.0f - e) * MoveXY.StartX + e * MoveXY.EndX;
        const float y = MoveXY.StartY == MoveXY.EndY ? MoveXY.StartY : (1.0f - e) * MoveXY.StartY + e * MoveXY.EndY;
        // Vel is the gap from the present position to the tweened point, not the difference of two
        // tween points, so a displacement from elsewhere is made up in the next step.
        o.Vel = {x - o.Pos.x, y - o.Pos.y};
        o.MoveDir = ZT_DirectionOf(o.Vel.x, o.Vel.y);
    }
    if (MoveXY.Count >= MoveXY.Frames) {
        MoveXY.Active = 0;
    }
}

void ZT_SCRIPT::StepMovePolar() {
    ZT_OBJECT& o = *Object;
    ++MovePolar.Count;
    // The turn is added before the velocity is built, so the first frame already flies in the
    // turned direction.
    if (MovePolar.EveryFrame == 1) {
        MovePolar.Direction = ZT_AddWrap(MovePolar.Direction, MovePolar.Turn);
    }
    const float a = ZT_Radians(MovePolar.Direction);
    const float speed = static_cast<float>(MovePolar.Speed) * 0.01f;
    // Angles count 65536 to the circle, with 0 along +y: direction 0 gives (0, speed) and 16384
    // gives (-speed, 0). Speed is in hundredths, so 250 moves 2.5 per frame.
    o.Vel = {-std::sin(a) * speed, std::cos(a) * speed};
    o.MoveDir = ZT_DirectionOf(o.Vel.x, o.Vel.y);
    // A zero velocity has no direction to read back, so MoveDir comes from the tween's own
    // Direction and later steps can still use it as a heading.
    if (o.Vel.x == 0.0f && o.Vel.y == 0.0f) {
        o.MoveDir = MovePolar.Direction;
        if ((o.Attrib & ZT_ATTR_ANGLE_TO_MOVE) != 0) {
            o.Angle = o.MoveDir;
        }
    }
    if (MovePolar.Count >= MovePolar.Frames) {
        MovePolar.Active = 0;
    }
}

void ZT_SCRIPT::StepMoveOrbit() {
    ZT_OBJECT& o = *Object;
    ++MoveOrbit.Count;
    const float t = TweenT(MoveOrbit.Count, MoveOrbit.Frames);
    if (MoveOrbit.HasTarget != 0 && MoveOrbit.TargetId != 0) {
        // The target is looked up by serial each frame. If it is gone, Vel and Angle are left
        // alone while the count still runs out.
        if (const ZT_OBJECT* target = Game->FindSerial(MoveOrbit.TargetId); target != nullptr) {
            // The mask comes after the blend, so an orbit can span several turns: from 0 to
            // 131072, t 0.75 gives 98304, which wraps to 32768.
            const std::int32_t h = QD_FloatToInt(static_cast<float>(MoveOrbit.EndAngle) * t +
                                            static_cast<float>(MoveOrbit.StartAngle) * (1.0f - t)) &
                                   0xFFFF;
            if (MoveOrbit.TurnImage != 0) {
                // Keeps the image at the offset from the orbit angle it had at the start: start
                // angle 1000, image 5000 and h 3000 give 7000.
                o.Angle = ZT_AddWrap(h, static_cast<std::int64_t>(MoveOrbit.StartImageDir) - MoveOrbit.StartAngle) & 0xFFFF;
            }
            const float r = (1.0f - t) * MoveOrbit.StartRadius + t * MoveOrbit.EndRadius;
            const float a = ZT_Radians(h);
            // The angle h points from the object to the target, so the wanted place is the target
            // minus r along h; h 0 puts the object at a y that is r less than the target's.
            o.Vel.y = target->World.Pos.y - std::cos(a) * r - o.World.Pos.y;
            o.Vel.x = std::sin(a) * r + target->World.Pos.x - o.World.Pos.x;
            o.MoveDir = ZT_DirectionOf(o.Vel.x, o.Vel.y);
        }
    }
    if (MoveOrbit.Count >= MoveOrbit.Frames) {
        MoveOrbit.Active = 0;
    }
}

void ZT_SCRIPT::StepMoveHoming() {
    ZT_OBJECT& o = *Object;
    if (MoveHoming.Frames <= 0) { // one taken would make it negative
        MoveHoming.Frames = -1;
        MoveHoming.Active = 0;
        return;
    }
    // Frames counts down here, unlike the Count of the tweens, and is spent before the target
    // lookup, so frames without a target also use up the homing time.
    --MoveHoming.Frames;
    const ZT_OBJECT* target = nullptr;
    switch (MoveHoming.TargetKind) {
    case ZT_TARGET_PLAYER:
        target = ZT_PlayerObject(*Game);
        // A missing player only skips this frame and homing stays armed, whereas a missing parent
        // or child ends it.
        if (target == nullptr) {
            return;
        }
        break;
    case ZT_TARGET_PARENT:
    case ZT_TARGET_CHILD:
        target = ZT_FindTarget(*this, MoveHoming.TargetKind, MoveHoming.ChildSlot);
        if (target == nullptr) {
            MoveHoming.Active = 0;
            return;
        }
        break;
    case ZT_TARGET_ENEMY_AERIAL:
    case ZT_TARGET_ENEMY_GROUND:
    case ZT_TARGET_ENEMY_BOTH: {
        const auto mask = static_cast<std::uint32_t>(MoveHoming.TargetKind - ZT_TARGET_CHILD); // 1 to 3
        target = Game->FindSerial(MoveHoming.TargetId);
        // A chosen enemy is kept for as long as it still qualifies; a new one is picked only when
        // the serial finds nothing or the object no longer fits the mask.
        if (target == nullptr || !ZT_IsTargetCandidate(*target, mask)) {
            const std::vector<ZT_OBJECT*>& candidates = ZT_TargetCandidates(*Game, mask);
            const auto count = static_cast<std::uint32_t>(candidates.size());
            if (count == 0) {
                return;
            }
            // A single candidate takes no random number. Drawing one anyway would shift the later
            // draws and change replays.
            const std::uint32_t pick = count == 1 ? 0u : NextRandom() % count;
            target = candidates[pick];
            MoveHoming.TargetId = static_cast<std::int32_t>(target->Serial);
        }
        break;
    }
    default:
        MoveHoming.Active = 0;
        return;
    }
    float dx = target->World.Pos.x - o.World.Pos.x;
    float dy = target->World.Pos.y - o.World.Pos.y;
    NormalizeVector(dx, dy);
    float vx = o.World.Vel.x;
    float vy = o.World.Vel.y;
    NormalizeVector(vx, vy);
    // While a speed tween is active, homing takes its speed from the current Vel. The speed step
    // runs after this one, so its new value is applied on top of the direction set here.
    if (MoveSpeed.Active != 0) {
        MoveHoming.Speed = std::sqrt(o.Vel.x * o.Vel.x + o.Vel.y * o.Vel.y);
    }
    const float c = vx * dx + vy * dy;
    float a = ZT_Radians(o.MoveDir);
    // c is the cosine between the two directions. Rounding can push it just past 1, where acos
    // gives NaN; then the turn is skipped and the object keeps its heading.
    if (c >= -1.0f && c <= 1.0f) {
        const float turn = std::fmin(MoveHoming.MaxTurn, std::acos(c));
        // The cross product picks the shorter side. Heading (0, 1) with the target at (1, 0) gives
        // 1, so the angle falls, which turns the heading toward +x.
        a += vy * dx - vx * dy < 0.0f ? turn : -turn;
        if (a > ZT_kPi) {
            a -= kEffectTwoPi;
        } else if (a < -ZT_kPi) {
            a += kEffectTwoPi;
        }
    }
    o.Vel = {-std::sin(a) * MoveHoming.Speed, std::cos(a) * MoveHoming.Speed};
    o.MoveDir = ZT_DirectionOf(o.Vel.x, o.Vel.y);
}

void ZT_SCRIPT::StepMoveScaling() {
    ++MoveScaling.Count;
    const float e = Ease(MoveScaling.Easing, TweenT(MoveScaling.Count, MoveScaling.Frames));
    // Equal ends bypass the float blend, which could alter a large integer zoom because a float
    // holds only 24 significant bits.
    Object->Zoom = MoveScaling.StartZoom == MoveScaling.EndZoom
                       ? MoveScaling.StartZoom
                       : QD_FloatToInt(static_cast<float>(MoveScaling.EndZoom) * e +
                                  (1.0f - e) * static_cast<float>(MoveScaling.StartZoom));
    if (MoveScaling.Count >= MoveScaling.Frames) {
        MoveScaling.Active = 0;
    }
}

void ZT_SCRIPT::StepMoveRotate() {
    ZT_OBJECT& o = *Object;
    ++MoveRotate.Count;
    const float e = Ease(MoveRotate.Easing, TweenT(MoveRotate.Count, MoveRotate.Frames));
    o.Angle = MoveRotate.StartAngle == MoveRotate.EndAngle
                  ? MoveRotate.StartAngle
                  : QD_FloatToInt((1.0f - e) * static_cast<float>(MoveRotate.StartAngle) +
                             static_cast<float>(MoveRotate.EndAngle) * e);
    o.Angle &= 0xFFFF;
    // Swings Vel round to the image angle without changing its length. A resting object stays at
    // rest, but its MoveDir is updated, and the speed step that follows starts from it.
    if (MoveRotate.FitVelocity != 0) {
        const float s = std::sqrt(o.Vel.x * o.Vel.x + o.Vel.y * o.Vel.y);
        const float a = ZT_Radians(o.Angle);
        o.Vel = {-std::sin(a) * s, std::cos(a) * s};
        o.MoveDir = o.Angle;
    }
    if (MoveRotate.Count >= MoveRotate.Frames) {
        MoveRotate.Active = 0;
    }
}

void ZT_SCRIPT::StepMoveSpeed() {
    ZT_OBJECT& o = *Object;
    ++MoveSpeed.Count;
    const float t = TweenT(MoveSpeed.Count, MoveSpeed.Frames);
    const float s = (1.0f - t) * MoveSpeed.StartSpeed + t * MoveSpeed.EndSpeed;
    // An object at rest has no direction to scale, so a unit vector along MoveDir is used; without
    // it a tween up from speed 0 could not start the object moving.
    if (o.Vel.x == 0.0f && o.Vel.y == 0.0f) {
        const float a = ZT_Radians(o.MoveDir);
        o.Vel = {-std::sin(a), std::cos(a)};
    } else {
        NormalizeVector(o.Vel.x, o.Vel.y);
    }
    o.Vel.x *= s;
    o.Vel.y *= s;
    if (MoveSpeed.Count >= MoveSpeed.Frames) {
        MoveSpeed.Active = 0;
    }
}

void ZT_SCRIPT::StepFlash() {
    if (Flash.Object != nullptr) {
        Game->requests.flash = true;
        Game->requests.flashObject = Flash.Object;
    }
    // The request above is raised before the count is tested, so Frames 3 asks for the flash in
    // three frames, and 0 still asks once.
    if (Flash.Frames <= 1) { // below 1 once one is taken
        Flash.Frames = 0;
        Flash.Active = 0;
    } else {
        --Flash.Frames;
    }
}

void ZT_SCRIPT::StepShake() {
    // Tested before the frame is taken: Frames 3 gives three shaken frames, and a fourth call puts
    // the area offsets back to 0.
    const bool over = Shake.Frames <= 0;
    Shake.Frames = over ? 0 : Shake.Frames - 1;
    if (over) {
        Shake.Active = 0;
        Shake.AmpX = 0;
        Shake.AmpY = 0;
        Game->area.shakeX = 0;
        Game->area.shakeY = 0;
        return;
    }
    // amplitude x (100 - decay) / 100 in 32 bits.
    const std::int32_t keep = hvn::detail::WrapSub(100, Shake.Decay);
    // The decay is applied before the offset is drawn and builds up: amplitude 200 with decay 10
    // shakes by 180, then 162.
    Shake.AmpX = QD_Div(hvn::detail::WrapMul(Shake.AmpX, keep), 100);
    Shake.AmpY = QD_Div(hvn::detail::WrapMul(Shake.AmpY, keep), 100);
    QD_RANDOM& random = Game->project->random[2];
    // Both axes use the same generator, so X before Y is part of what a replay reproduces.
    Game->area.shakeX = ZT_ShakeOffset(random, Shake.AmpX);
    Game->area.shakeY = ZT_ShakeOffset(random, Shake.AmpY);
}

void ZT_SCRIPT::StepColorTween(std::int32_t block) {
    ZT_COLOR_TWEEN& c = ColorTween[static_cast<std::size_t>(block)];
    ZT_OBJECT& o = *Object;
    ++c.Count;
    const float t = TweenT(c.Count, c.Frames);
    ZT_COLOR4& vertex = block == 0 ? o.MulA : o.MulB;
    ZT_COLOR4& offset = block == 0 ? o.AddA : o.AddB;
    for (std::size_t i = 0; i < 4; ++i) {
        // The vertex and offset halves share one count but are switched separately; an unused half
        // leaves the object's colour untouched.
        if (c.UseVertex != 0) {
            vertex[i] = (1.0f - t) * c.VertexFrom[i] + t * c.VertexTo[i];
        }
        if (c.UseOffset != 0) {
            offset[i] = (1.0f - t) * c.OffsetFrom[i] + t * c.OffsetTo[i];
        }
    }
    if (c.Count >= c.Frames) {
        // Both marks are dropped with Active, so a finished half is not left switched on.
        c.UseVertex = 0;
        c.UseOffset = 0;
        c.Active = 0;
    }
}

void ZT_SCRIPT::StepEffectFades() {
    for (ZT_EFFECT_FADE* fade : EffectFade) {
        if (fade == nullptr || fade->Active == 0) {
            continue;
        }
        ++fade->Count;
        const float t = TweenT(fade->Count, fade->Frames);
        // A fade without an effect to write to still counts, so it ends on time.
        if (fade->Effect != nullptr) {
            for (std::size_t i = 0; i < 4; ++i) {
                (*fade->Effect)[i] = (1.0f - t) * fade->Start[i] + t * fade->End[i];
            }
        }
        if (fade->Count >= fade->Frames) {
            fade->Active = 0;
        }
    }
}

// ---- the volley step ---------------------------------------------------------------------------

void ZT_SCRIPT::StepShot() {
    // Timer 1 or below fires in this frame. An Interval of 3 therefore fires on every third call,
    // and 0 behaves like 1.
    if (--Shot.Timer > 0) {
        return;
    }
    const ZT_SHOT_PARAMS& p = Shot.Params;
    if (p.Bullet == nullptr) {
        Shot.Active = 0;
        return;
    }
    ZT_OBJECT& shooter = *Object;
    const float a = ZT_Radians(shooter.World.Angle);
    const float z = static_cast<float>(shooter.World.Zoom) / 65536.0f;
    // The muzzle offset follows the shooter's zoom, where 65536 is 1, and is then rotated by its
    // world angle: X 10 at zoom 131072 becomes 20 before the rotation.
    const float ox = static_cast<float>(p.X) * z;
    const float oy = static_cast<float>(p.Y) * z;
    const float fx = shooter.World.Pos.x + ox * std::cos(a) - oy * std::sin(a);
    const float fy = shooter.World.Pos.y + ox * std::sin(a) + oy * std::cos(a);

    bool inside = true;
    // The border test is skipped for a shooter with the outside attribute or when bit 0 of Flags
    // is set. A volley held back by it makes no bullets or sound, yet still uses up its turn
    // below.
    if ((shooter.Attrib & ZT_ATTR_OUTSIDE_GAME) == 0 && (p.Flags & 1) == 0) {
        const QD_PROJECT& project = *Game->project;
        const float b = static_cast<float>(project.SHOOTBORDER);
        const float sx = fx - static_cast<float>(Game->area.left);
        const float sy = fy - static_cast<float>(Game->area.top);
        inside = sx >= -b && sx <= static_cast<float>(project.PLAYW) + b && sy >= -b &&
                 sy <= static_cast<float>(project.PLAYH) + b;
    }
    if (inside) {
        const std::int32_t angleUnits = ZT_DegreesToUnits(p.Angle);
        // ((angle - clearance x (number - 1) / 2) x 65536) / 360, all in 32 bits.
        using hvn::detail::WrapMul;
        using hvn::detail::WrapSub;
        // First angle of a fan centred on Angle: Angle 0, Clearance 10 and Number 3 start at -10
        // degrees and go on to 0 and 10, while Number 4 starts at -15.
        std::int64_t base =
            ZT_DegreesToUnits(WrapSub(p.Angle, QD_Div(WrapMul(p.Clearance, WrapSub(p.Number, 1)), 2)));
        const std::int32_t spread = ZT_DegreesToUnits(p.Clearance);
        const ZT_OBJECT* player = ZT_PlayerObject(*Game);
        // Declared outside the loop because an unlisted Aim reuses the last value, which is 0
        // throughout such a volley.
        std::int32_t direction = 0;
        bool made = false;
        for (std::int32_t i = 0; i < p.Number; ++i) {
            ++Game->search.visits;
            // The bullets are charged to the step's script work: a volley stops where the step
            // has no room left, as at a full pool.
            ZT_OBJECT* bullet = RoomToMake() ? Game->CreateObject(p.Bullet) : nullptr;
            if (bullet == nullptr) {
                // Only a full pool refuses, and nothing frees a slot within the volley: every
                // later request would be refused as well.
                break;
            }
            made = true;
            bullet->Pos = {fx, fy};
            auto angle = static_cast<std::int32_t>(base);
            if (p.Mode == ZT_SHOT_PARAMS::kRandom) {
                const auto r = static_cast<std::int64_t>(static_cast<std::int32_t>(NextRandom()));
                // A clearance of 0 gets width 1, which avoids a remainder by zero. A spread of
                // 16384 gives 0 to 16383 less 8192, so the shot falls within -8192 to 8191 of
                // Angle.
                const std::int64_t width = spread != 0 ? std::llabs(spread) : 1;
                angle = static_cast<std::int32_t>(std::llabs(r) % width + angleUnits - spread / 2);
            }
            switch (p.Aim) {
            case ZT_SHOT_PARAMS::kAimAtPlayer:
                // Aims from the muzzle, not the shooter's centre, and the angle is added on top,
                // so a fan spreads around the line to the player. With no player the angle stands
                // alone.
                direction = ZT_AddWrap(angle, player != nullptr ? ZT_DirectionTo(fx, fy, *player) : 0);
                break;
            case ZT_SHOT_PARAMS::kProgressingDir:
                direction = ZT_AddWrap(angle, shooter.MoveDir);
                break;
            case ZT_SHOT_PARAMS::kFixedDir:
                direction = angle;
                break;
            case ZT_SHOT_PARAMS::kOwnDir:
                direction = ZT_AddWrap(angle, shooter.World.Angle);
                break;
            default:
                break; // the previous bullet's direction
            }
            bullet->MoveDir = direction;
            const float d = ZT_Radians(direction);
            const float speed = static_cast<float>(p.Speed) * 0.01f;
            bullet->Vel = {-std::sin(d) * speed, std::cos(d) * speed};
            ZT_Settle(*bullet);
            bullet->OwnerPlayer = shooter.OwnerPlayer;
            bullet->ParamA = Shot.ParamA;
            bullet->ParamB = Shot.ParamB;
            base += spread;
        }
        // One sound for the whole volley, and none if not a single bullet could be made.
        if (made) {
            ZT_PlaySe(*Game, p.Sound);
        }
    }
    Shot.Timer = p.Interval;
    // Counts volleys, not bullets, including those that were held back or cut short; Remaining 1
    // ends the shot after this one.
    if (--Shot.Remaining <= 0) {
        Shot.Active = 0;
    }
}
