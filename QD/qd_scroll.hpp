#pragma once
// QD_SCROLL: a tile scroll map (asset kind 5).
#include <cstdint>
#include <vector>

#include "QD/qd_mng.hpp"

// One map cell. FIXME: its fields come with the scroll map's own code; the factory only zeroes it.
struct QD_SCROLL_TIP {
    std::uint32_t bits = 0;
};
static_assert(sizeof(QD_SCROLL_TIP) == 4);

class QD_SCROLL : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SCROLL;
    static constexpr std::int32_t kNewSize = 256; // cells a side of a new map

    // No cells until a size is set (the factory or the load sets one).
    QD_SCROLL() { kind = KIND; }
    // FIXME: the nine texture banks come with the scroll map's own code.

    // A new map: 256 x 256 zeroed cells of 32 x 32 pixels.
    void InitNew() {
        SIZEX = SIZEY = ALLSIZEX = ALLSIZEY = kNewSize;
        TIPSIZEX = TIPSIZEY = 32;
        tips.assign(static_cast<std::size_t>(kNewSize) * kNewSize, QD_SCROLL_TIP{});
    }

    std::int32_t SIZEX = 0, SIZEY = 0;
    std::int32_t ALLSIZEX = 0, ALLSIZEY = 0; // cells
    std::int32_t TIPSIZEX = 32, TIPSIZEY = 32; // pixels
    std::int32_t SPLITSIZE = 258;
    std::vector<QD_SCROLL_TIP> tips; // ALLSIZEX x ALLSIZEY cells
};
