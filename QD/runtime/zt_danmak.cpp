/*
 * Moves a barrage emitter through one step: places its offset by the owner's world angle and zoom,
 * tests that point against the play area, and fires a volley when the countdown runs out. Each
 * parameter's Get is passed the same random generator, so reordering the calls can change a
 * pattern. Unlink writes to the owner and the neighbouring emitters, so they must still exist when
 * an emitter is deleted.
 */
#include "QD/qd_game_arith.hpp"
#include "QD/runtime/zt_danmak.hpp"

#include <algorithm>
#include <cmath>

#include "QD/qd_danmak.hpp"
#include "QD/qd_project.hpp"
#include "QD/runtime/zt_game.hpp"
#include "QD/runtime/zt_object.hpp"
#include "QD/runtime/zt_player.hpp"
#include "QD/runtime/zt_units.hpp"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kAngleUnits = 65536.0f;
constexpr float kDegreeUnits = 182.04445f; // 65536 / 360
constexpr float kRadianUnits = 10430.378f; // 65536 / 2 pi
constexpr std::int32_t kBorderLimit = 256;

} // namespace

void ZT_DANMAK::Unlink() noexcept {
    if (Owner == nullptr) {
        return;
    }
    if (OwnerPrev != nullptr) {
        OwnerPrev->OwnerNext = OwnerNext;
    } else if (Owner->Emitters == this) {
        Owner->Emitters = OwnerNext;
    }
    if (OwnerNext != nullptr) {
        OwnerNext->OwnerPrev = OwnerPrev;
    }
    // Owner is cleared below, so a second call, as from the destructor, returns early and the
    // count drops once.
    --Owner->EmitterCount;
    OwnerPrev = nullptr;
    OwnerNext = nullptr;
    Owner = nullptr;
}

bool ZT_DANMAK::Update() {
    if (Finished || Barrage == nullptr || Owner == nullptr) {
        Finished = true;
        return true;
    }
    ZT_GAME& game = *Game;
    const QD_DANMAK& b = *Barrage;
    QD_RANDOM& random = game.project->random[0];
    // A pattern without a life has t = 0 and ends after this update.
    const float t = b.LIFEFRAME > 0 ? static_cast<float>(Frame) / static_cast<float>(b.LIFEFRAME) : 0.0f;
    // Angle counts 65536 to a turn and Zoom 65536 to a scale of 1. Angle 16384 at that zoom gives
    // e = 1 and f = 0, turning offset (10, 0) into (0, 10).
    const float a = static_cast<float>(Owner->World.Angle) * kTwoPi / kAngleUnits;
    const float z = static_cast<float>(Owner->World.Zoom) / kAngleUnits;
    const float e = std::sin(a) * z;
    const float f = std::cos(a) * z;

    bool visible = true;
    if (!OffScreen) {
        const float x = X * f - Y * e + Owner->World.Pos.x - game.area.followX;
        const float y = X * e + Y * f + Owner->World.Pos.y - game.area.followY;
        // A positive border lets the emitter fire that far outside the play area; a negative one
        // keeps it inside.
        const auto m = static_cast<float>(std::clamp(game.project->SHOOTBORDER, -kBorderLimit, kBorderLimit));
        visible = static_cast<float>(game.area.left) - m <= x && x <= static_cast<float>(game.area.right) + m &&
                  static_cast<float>(game.area.top) - m <= y && y <= static_cast<float>(game.area.bottom) + m;
    }
    // The countdown stands still while the point is out of view; an interval of 3 fires on every
    // third visible update.
    if (visible && --Countdown <= 0) {
        const auto n = QD_FloatToInt(b.SHOOTNUM.Get(random, t));
        bool made = false;
        for (std::int32_t j = 0; j < n; ++j) {
            ZT_OBJECT* bullet = game.CreateObject(Bullet);
            if (bullet == nullptr) {
                break;
            }
            made = true;
            const auto fj = static_cast<float>(j);
            const float bx = b.OFFSETX.Get(random, t) + fj * static_cast<float>(b.ADDPOSX) + X;
            const float by = b.OFFSETY.Get(random, t) + fj * static_cast<float>(b.ADDPOSY) + Y;
            bullet->Pos = {Owner->World.Pos.x + (bx * f - by * e), Owner->World.Pos.y + (bx * e + by * f)};
            const float g = (b.ANGLE.Get(random, t) + fj * static_cast<float>(b.ADDANGLE) +
                             static_cast<float>(b.TARGETANGLE)) *
                            kDegreeUnits;
            // With LOCK the first base direction is kept for later bullets while AngleLocked stays
            // set; otherwise each bullet works it out from its own place.
            if (!b.LOCK || !AngleLocked) {
                switch (b.TARGETMODE) {
                case 0: {
                    const ZT_PLAYER* first = game.lists.players.Count() > 0 ? game.lists.players[0] : nullptr;
                    if (first != nullptr && first->ship != nullptr) {
                        const ZT_FLOAT2 s = first->ship->World.Pos;
                        // Angle 0 points along +y, hence atan2(x, y) negated: a ship straight
                        // along +x gives -16384, and the velocity below then points to +x. With no
                        // ship the last value stays.
                        StoredAngle = -(std::atan2(s.x - bullet->Pos.x, s.y - bullet->Pos.y) * kRadianUnits);
                    }
                    break;
                }
                case 1:
                    StoredAngle = static_cast<float>(Owner->MoveDir);
                    break;
                case 2:
                    StoredAngle = 0.0f;
                    break;
                case 3:
                    StoredAngle = static_cast<float>(Owner->World.Angle);
                    break;
                default:
                    break;
                }
                AngleLocked = true;
            }
            const float s = (b.SPEED.Get(random, t) + fj * static_cast<float>(b.ADDSPEED)) * 0.01f;
            const float d = (g + StoredAngle) * kTwoPi / kAngleUnits;
            bullet->Vel = {-std::sin(d) * s, std::cos(d) * s};
            bullet->MoveDir = QD_FloatToInt(g + StoredAngle);
            bullet->SyncWorld();
            bullet->OwnerPlayer = Owner->OwnerPlayer;
            bullet->ParamA = ParamA;
            bullet->ParamB = ParamB;
        }
        if (made) {
            game.PlaySe(Sound, 0, 0, 0);
        }
        Countdown = QD_FloatToInt(b.INTERVAL.Get(random, t));
    }
    ++Frame;
    // Frame also advances while nothing fires, so for a life of 60, t runs from 0 to 59/60 and
    // never reaches 1.
    if (Frame >= b.LIFEFRAME) {
        Finished = true;
    }
    return Finished;
}
