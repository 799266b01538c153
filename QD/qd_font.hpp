#pragma once
// QD_FONT: a bitmap font made of a sprite's patterns (asset kind 12).
#include <cstdint>

#include "QD/qd_mng.hpp"

class QD_FONT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_FONT;

    QD_FONT() { kind = KIND; }
    // FIXME: the sprite reference and the media forwarding come with the font's own code.

    // A new font: patterns 1 to 96.
    void InitNew() {
        STARTPTN = 1;
        ENDPTN = 96;
    }

    std::int32_t STARTPTN = 0; // first and last sprite pattern, counted from 1
    std::int32_t ENDPTN = 0;
};
