/*
 * Places an option object relative to a player's ship and turns shots to the way that object
 * faces. Steer first lets input set the targets when the option is controlled, then turns them
 * into a position on top of one from the player's history, and last sets the facing by DIR.
 * Targets, progress and phase stay in the slot, so a step without control carries on from the last
 * ones. TurnShot uses the Angle that Steer left on the object.
 */
#include "QD/qd_game_arith.hpp"
#include "QD/runtime/zt_option_slot.hpp"

#include <cmath>

#include "QD/qd_player_records.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

// A full turn is 65536, so this is 22.5 degrees a step and a half turn takes 8 steps.
constexpr std::int32_t kTurnStep = 4096;

enum : std::int32_t { kHeld = 0, kSwitching = 1, kTracking = 2, kRotating = 3, kScripted = 4 };

float Sin(std::int32_t angle) noexcept { return std::sin(ZT_AngleToRadians(angle)); }
float Cos(std::int32_t angle) noexcept { return std::cos(ZT_AngleToRadians(angle)); }

} // namespace

void ZT_OPTION_SLOT::Steer(ZT_PLAYER& player, bool controlled) {
    if (object == nullptr || def == nullptr || player.ship == nullptr) {
        return;
    }
    if (placement < 0 || placement >= QD_PLAYER_OPTION::kPlacements) {
        return; // a placement index outside the four names no placement
    }
    const auto& placements = player.rotation == 1 ? def->rotated : def->placements;
    const auto placementOf = [&](std::int32_t i) -> const QD_PLAYER_OPTION::Placement& {
        return placements[static_cast<std::size_t>(i)];
    };
    const QD_PLAYER_OPTION::Placement& p = placementOf(placement);
    const float pAngle = static_cast<float>(p.angle) * ZT_kDegreesToRadians;
    // Turns a speed in hundredths of a degree into angle units: 9000 becomes 16384, a quarter
    // turn.
    const std::int32_t step = QD_Div(hvn::detail::WrapMul(p.speed, 65536), 36000); // in 32 bits
    // A SWITCHNUM outside 1 to kPlacements means all placements, which keeps the modulo below from
    // dividing by zero and its result inside the table.
    const std::int32_t switches = def->SWITCHNUM > 0 && def->SWITCHNUM <= QD_PLAYER_OPTION::kPlacements
                                      ? def->SWITCHNUM
                                      : QD_PLAYER_OPTION::kPlacements;
    const bool switchHeld = player.ButtonIn(player.held, ZT_PLAYER::kButtonSwitch);
    ZT_OBJECT& ship = *player.ship;

    if (controlled) {
        switch (def->TYPE) {
        case kHeld:
            targetX = static_cast<float>(p.x);
            targetY = static_cast<float>(p.y);
            targetAngle = pAngle;
            break;
        case kSwitching: {
            if (def->PRESSB) {
                placement = switchHeld ? 1 : 0;
            } else {
                if (player.ButtonIn(player.pressed, ZT_PLAYER::kButtonSwitch)) {
                    placement = (placement + 1) % switches;
                }
                if (player.ButtonIn(player.pressed, ZT_PLAYER::kButtonReverse)) {
                    // Adds switches - 1 instead of subtracting 1, because the remainder of a
                    // negative number is negative in C++. With 3 switches, 0 goes to 2.
                    placement = (placement + switches - 1) % switches;
                }
            }
            const QD_PLAYER_OPTION::Placement& target = placementOf(placement);
            // The move restarts from the present offset on each controlled step, so such a step
            // covers 1/TRACEDELAY of what is left: at 4 and a distance of 100, first 25, then
            // 18.75. Steps without control keep the start and run evenly to the target.
            startX = optionX;
            startY = optionY;
            startAngle = optionAngle;
            targetX = static_cast<float>(target.x);
            targetY = static_cast<float>(target.y);
            targetAngle = static_cast<float>(target.angle) * ZT_kDegreesToRadians;
            progress = 0.0f;
            break;
        }
        case kRotating:
            if (def->AUTOROLL || switchHeld) {
                // The mask wraps the phase into 0 to 65535 in both directions. If the reverse
                // button is held while the option rolls forward, the two steps cancel and it
                // stands still.
                phase = (phase + step) & 0xFFFF;
            }
            if (player.ButtonIn(player.held, ZT_PLAYER::kButtonReverse)) {
                phase = (phase - step) & 0xFFFF;
            }
            // Phase 0 puts the option at (0, radius), a quarter turn at (-radius, 0).
            targetX = -Sin(phase) * radius;
            targetY = Cos(phase) * radius;
            targetAngle = pAngle;
            break;
        default:
            break;
        }
    }

    switch (def->TYPE) {
    case kHeld:
    case kSwitching:
    case kRotating: {
        if (def->TYPE == kSwitching) {
            if (progress < 1.0f) {
                // A TRACEDELAY of 0 or less would divide by zero: the switch completes at once.
                progress = def->TRACEDELAY > 0 ? progress + 1.0f / static_cast<float>(def->TRACEDELAY) : 1.0f;
                if (progress > 1.0f) {
                    progress = 1.0f;
                }
            }
            optionX = startX + (targetX - startX) * progress;
            optionY = startY + (targetY - startY) * progress;
            optionAngle = startAngle + (targetAngle - startAngle) * progress;
            finalAngle = optionAngle;
            offsetX = optionX;
            offsetY = optionY;
        } else {
            finalAngle = targetAngle;
            offsetX = targetX;
            offsetY = targetY;
        }
        if (def->ADJUSTANG) {
            finalAngle += ZT_AngleToRadians(ship.World.Angle);
        }
        if (def->ADJUSTPOS) {
            // Multiplied in 64 bits, since two zooms of 65536 already give 2^32.
            object->World.Zoom =
                static_cast<std::int32_t>(static_cast<std::int64_t>(ship.World.Zoom) * object->Zoom / ZT_kZoomOne);
            const float scale = static_cast<float>(ship.World.Zoom) / 65536.0f;
            const float c = Cos(ship.World.Angle) * scale;
            const float s = Sin(ship.World.Angle) * scale;
            // Kept because offsetX is overwritten before the second line of the rotation needs the
            // old value.
            const float x = offsetX;
            offsetX = c * x - s * offsetY;
            offsetY = s * x + c * offsetY;
        }
        const ZT_FLOAT2 past = player.HistoryA(def->MOVEDELAY);
        object->Pos = {offsetX + past.x, offsetY + past.y};
        if (def->PARAMB && def->TYPE != kRotating) {
            object->ParamB = placement;
        }
        break;
    }
    // Uses no placement offset: the object sits on the delayed history position itself.
    case kTracking:
        optionX = 0.0f;
        optionY = 0.0f;
        optionAngle = player.rotation == 1 ? ZT_kPi / 2.0f : 0.0f;
        finalAngle = optionAngle + (def->ADJUSTANG ? ZT_AngleToRadians(ship.World.Angle) : 0.0f);
        object->Pos = player.HistoryB(def->MOVEDELAY);
        break;
    default:
        break;
    }

    switch (def->DIR) {
    case 0:
        object->Angle = QD_FloatToInt(finalAngle * ZT_kAngleUnitsPerRadian);
        break;
    case 1:
        // The half turn makes DIR 1 face against the motion, while DIR 2 faces along it. Both only
        // set a target, which the end of the method approaches step by step.
        turnTarget = player.motionAngle + 32768;
        break;
    case 2:
        turnTarget = player.motionAngle;
        break;
    case 3: {
        const float a = std::atan2(ship.Pos.y - object->Pos.y, ship.Pos.x - object->Pos.x);
        // Angle 0 points to -y, so adding a quarter turn to a would face the ship and the further
        // half turn faces away from it. With the ship 10 to the right, a is 0 and the angle 49152,
        // which points left.
        object->Angle = QD_FloatToInt((a + ZT_kPi / 2.0f + ZT_kPi) * ZT_kAngleUnitsPerRadian);
        break;
    }
    default:
        break;
    }
    if (def->DIR == 1 || def->DIR == 2) {
        // The mask gives the distance going upwards, and below half a turn that is the shorter
        // way. From 61440 to target 0 it is 4096, so the angle rises to 65536, where the masked
        // difference is 0.
        const std::int32_t diff = (turnTarget - object->Angle) & 0xFFFF;
        if (diff != 0) {
            object->Angle += diff < 32768 ? kTurnStep : -kTurnStep;
        }
    }
}

void ZT_OPTION_SLOT::TurnShot(ZT_PLAYER& player, ZT_OBJECT* shot) {
    if (object == nullptr || def == nullptr || shot == nullptr || player.ship == nullptr) {
        return;
    }
    const ZT_OBJECT& ship = *player.ship;
    const float speed = std::sqrt(shot->Vel.x * shot->Vel.x + shot->Vel.y * shot->Vel.y);
    const float dx = shot->Pos.x - ship.Pos.x;
    const float dy = shot->Pos.y - ship.Pos.y;
    // For a shot flying at (0, -8), course is -32768. With the object's Angle at 16384, e becomes
    // 49152 and the new velocity (8, 0): same speed, turned a quarter.
    const auto course = QD_FloatToInt(-(std::atan2(-shot->Vel.y, -shot->Vel.x) + ZT_kPi / 2.0f) * ZT_kAngleUnitsPerRadian);
    std::int32_t e = object->Angle - course;
    std::int32_t h = e;
    if (player.rotation == 0) {
        // h turns the shot's offset from the ship, e its velocity. In the example above h is
        // 81920, a quarter turn past a full one, so an offset of (0, -20) becomes (20, 0) from the
        // object.
        h = e + 32768;
    } else if (player.rotation == 1) {
        e -= 16384;
    }
    shot->Vel = {-Sin(e) * speed, Cos(e) * speed};
    shot->Pos = {Cos(h) * dx - Sin(h) * dy + object->Pos.x, Sin(h) * dx + Cos(h) * dy + object->Pos.y};
    // Copied at once, so World already agrees with the turned shot before its own update calls
    // SyncWorld.
    shot->World.Pos = shot->Pos;
    shot->World.Vel = shot->Vel;
}
