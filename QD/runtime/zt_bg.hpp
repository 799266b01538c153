#pragma once
// ZT_BG: the runtime controller of a stage's background layer that shows a tile map. The stage
// start makes one per layer of KIND 0 with a map; the game step updates each once per step.
//
// FIXME: the speed, colour and move tweens that the script's background commands start, the
// tile lookup and the tile-map drawing come with the background layer runtime; here is the scroll.
// Application thread only.
#include <cstdint>

#include "QD/runtime/zt_units.hpp"

class QD_SCROLL;
class ZT_GAME;
struct QD_STAGE_PRIO;

class ZT_BG {
public:
    ZT_BG(ZT_GAME* owner, const QD_SCROLL* scroll, QD_STAGE_PRIO* prio);

    // Scrolls by ScrollSpeed unless the game's time stop holds a layer that does not ignore it.
    void Update();

    ZT_FLOAT2 StartPos;
    ZT_FLOAT2 ScrollPos;
    ZT_FLOAT2 ScrollSpeed; // pixels per step, subtracted from ScrollPos
    std::uint32_t Colour = 0;
    float Depth = 0.0f;
    ZT_GAME* Game = nullptr;
    const QD_SCROLL* Map = nullptr;
    QD_STAGE_PRIO* Layer = nullptr;
    bool Visible = true;
    std::int32_t Collision = 0; // the layer's HITMY
};
