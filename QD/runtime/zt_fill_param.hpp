#pragma once
// ZT_FILL_PARAM: a translucent, untextured rectangle (the screen fades and dimmed panels).
#include <cstdint>

class ZT_DEVICE;

struct ZT_FILL_PARAM {
    std::int32_t x = 0, y = 0, width = 0, height = 0; // pixels
    std::int32_t alpha = 0;                           // above 255 draws 255; 0 or less nothing
    std::uint32_t colour = 0;                         // ARGB; its alpha byte is replaced

    void Draw(ZT_DEVICE& device) const;
};
