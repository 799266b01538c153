#include "QD/runtime/zt_bg.hpp"

#include "QD/qd_stage.hpp"
#include "QD/runtime/zt_game.hpp"

ZT_BG::ZT_BG(ZT_GAME* owner, const QD_SCROLL* scroll, QD_STAGE_PRIO* prio)
    : Game(owner), Map(scroll), Layer(prio) {
    StartPos = {static_cast<float>(prio->INITPOSX), static_cast<float>(prio->INITPOSY)};
    ScrollPos = StartPos;
    ScrollSpeed = {static_cast<float>(prio->SCROLLSPDX) * 0.01f, static_cast<float>(prio->SCROLLSPDY) * 0.01f};
    Colour = prio->DRAWCOLOR;
    Collision = prio->HITMY;
}

void ZT_BG::Update() {
    if (Game->timeStop && !Layer->IGNORETIMESTOP) {
        return;
    }
    ScrollPos.x -= ScrollSpeed.x;
    ScrollPos.y -= ScrollSpeed.y;
}
