#pragma once
// ZT_DANMAK: a running barrage emitter, owned by the runtime manager's emitter list. Only the
// fields the manager sets when it starts one are here; the emitter's step comes with barrages.
#include <cstdint>

class QD_DANMAK;
class QD_OBJECT;
class QD_SOUND;
class ZT_GAME;
struct ZT_OBJECT;

struct ZT_DANMAK {
    ZT_GAME* Game = nullptr;
    ZT_OBJECT* Owner = nullptr;
    const QD_DANMAK* Barrage = nullptr;
    const QD_OBJECT* Bullet = nullptr;
    const QD_SOUND* Sound = nullptr;
    bool Released = false; // the task that started it left its cell
    bool Finished = false; // its life has run out
};
