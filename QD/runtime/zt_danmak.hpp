#pragma once
// ZT_DANMAK: a running barrage emitter, owned by the runtime manager's emitter list. The game step
// updates it once per step; each update that is due fires one volley of bullets whose count,
// place, angle and speed come from the pattern's ranged parameters at the emitter's life fraction.
// Application thread only.
#include <cstdint>

#include "QD/runtime/zt_run_budget.hpp"

class QD_DANMAK;
class QD_OBJECT;
class QD_SOUND;
class ZT_GAME;
struct ZT_OBJECT;

struct ZT_DANMAK {
    // Deleted on any path, it leaves its owner's chain first.
    ~ZT_DANMAK() { Unlink(); }
    // Takes it out of its owner's chain (nothing when it has no owner); Owner becomes null.
    void Unlink() noexcept;

    // One step: fires a volley when due and the emitter point is visible (or OffScreen), then
    // counts the life down. Returns Finished.
    bool Update();

    ZT_GAME* Game = nullptr;
    ZT_OBJECT* Owner = nullptr;
    const QD_DANMAK* Barrage = nullptr;
    const QD_OBJECT* Bullet = nullptr;
    const QD_SOUND* Sound = nullptr;
    bool Released = false; // the task that started it left its cell
    bool Finished = false; // the barrage has run its life
    bool OffScreen = false; // may fire outside the play area
    bool AngleLocked = false; // StoredAngle holds a base direction
    float X = 0.0f, Y = 0.0f; // firing offset, turned and scaled with the owner
    std::int32_t ParamA = 0, ParamB = 0; // given to each bullet
    std::int32_t Frame = 0;     // updates since the start
    std::int32_t Countdown = 0; // steps to the next volley; 0 fires on the first visible update
    float StoredAngle = 0.0f;   // base direction, 65536 to a turn
    ZT_RUN_ENTRY Charge;        // what the run-time budget holds for it; given back when deleted
    // Its owner's emitters (ZT_OBJECT::Emitters), so that removing them costs what the owner holds.
    ZT_DANMAK* OwnerPrev = nullptr;
    ZT_DANMAK* OwnerNext = nullptr;
    bool Removed = false; // its owner's were removed: no more updates, deleted at the next sweep
};
