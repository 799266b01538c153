#pragma once
// QD_DANMAK: a barrage pattern (asset kind 8).
#include <cstdint>

#include "QD/qd_mng.hpp"
#include "QD/qd_range.hpp"

class QD_DANMAK : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_DANMAK;

    QD_DANMAK() { kind = KIND; }
    // FIXME: the rest of the pattern comes with its own code.

    // A new pattern: one shot of speed 200 every 10 frames within +-10 degrees, living 60 frames.
    void InitNew() {
        SPEED = {0, 200, 200};
        ANGLE = {0, -10, 10};
        INTERVAL = {0, 10, 10};
        SHOOTNUM = {0, 1, 1};
        LIFEFRAME = 60;
    }

    QD_RANGE SPEED;    // hundredths of a pixel per frame
    QD_RANGE ANGLE;    // degrees
    QD_RANGE INTERVAL; // frames
    QD_RANGE SHOOTNUM;
    std::int32_t LIFEFRAME = 0; // frames
};
