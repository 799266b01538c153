#pragma once
// QD_STAGE: a stage (asset kind 6): background layers and timed placements.
#include <cstdint>
#include <vector>

#include "QD/qd_mng.hpp"

// One background layer (a PRIO record).
// FIXME: the layer's two lists come with the stage's own code.
struct QD_STAGE_PRIO {
    std::int32_t ID = 0;
    std::int32_t KIND = 0;
    std::int32_t SCROLLGUID = 0;
    std::int32_t INITPOSX = 0, INITPOSY = 0;
    std::int32_t SCROLLSPDX = 0, SCROLLSPDY = 0;
    std::uint32_t DRAWCOLOR = 0; // ARGB
    std::int32_t DRAWFUNC = 0;
    bool WRAPAROUND = false;
    bool IGNORETIMESTOP = false;
    bool FREEX = false;
    std::int32_t HITMY = 0, HITENE = 0, HITTAMA = 0;
    std::int32_t POWER = 0;
};

class QD_STAGE : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_STAGE;
    static constexpr std::int32_t kNewLayers = 9;

    QD_STAGE() { kind = KIND; }
    // FIXME: placements and the rest of the stage come with its own code.

    // A new stage: nine layers of KIND 1 to 9, opaque white, power 1.
    void InitNew() {
        for (std::int32_t i = 1; i <= kNewLayers; ++i) {
            QD_STAGE_PRIO layer;
            layer.KIND = i;
            layer.DRAWCOLOR = 0xFFFFFFFFu;
            layer.POWER = 1;
            layers.push_back(layer);
        }
    }

    std::vector<QD_STAGE_PRIO> layers;
};
