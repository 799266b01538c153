#pragma once
// QD_DANMAK: a barrage pattern (asset kind 8), the data a character's barrage emitter fires from.
// It references no other asset and loads no media.
//
// Directions are degrees, speeds hundredths of a pixel per frame; j below is a bullet's index
// within one volley, counted from 0. Ranged parameters are evaluated at the emitter's age divided
// by LIFEFRAME.
#include <array>
#include <cstdint>

#include "QD/qd_mng.hpp"
#include "QD/qd_range.hpp"

class QD_DANMAK : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_DANMAK;

    QD_DANMAK() { kind = KIND; }

    // A new pattern: one shot of speed 200 every 10 frames within +-10 degrees, living 60 frames.
    void InitNew() {
        SPEED = {0, 200, 200};
        ANGLE = {0, -10, 10};
        INTERVAL = {0, 10, 10};
        SHOOTNUM = {0, 1, 1};
        LIFEFRAME = 60;
    }

    // The base keys, the integers and LOCK (0 and false when absent), then each ranged parameter
    // from the child of its name ({0, 0, 0} when the child is missing). Every field is overwritten.
    void Load(const QD_NODE& node) override;
    // The base keys, the integers, LOCK, then one child per ranged parameter.
    void Save(QD_NODE& node) const override;

    QD_RANGE OFFSETX;  // first bullet's position from the emitter, pixels, in the owner's frame
    QD_RANGE OFFSETY;
    QD_RANGE SPEED;    // hundredths of a pixel per frame
    QD_RANGE ANGLE;    // degrees, added to the aim
    QD_RANGE INTERVAL; // frames between volleys, evaluated again after each
    QD_RANGE SHOOTNUM; // bullets per volley
    std::int32_t ADDPOSX = 0;  // pixels added to the position per j
    std::int32_t ADDPOSY = 0;
    std::int32_t ADDANGLE = 0; // degrees added per j
    std::int32_t ADDSPEED = 0; // hundredths of a pixel per frame added per j
    // The aim: 0 at the first player, 1 along the owner's direction of travel, 2 fixed (aim 0),
    // 3 along the owner's drawing rotation.
    std::int32_t TARGETMODE = 0;
    std::int32_t TARGETANGLE = 0; // degrees added to every bullet's direction
    std::int32_t LIFEFRAME = 0;   // emitter lifetime, frames
    bool LOCK = false; // the aim is taken once for the emitter's first bullet and kept

private:
    struct RangeKey {
        const char* name;
        QD_RANGE QD_DANMAK::*field;
    };
    struct IntKey {
        const char* name;
        std::int32_t QD_DANMAK::*field;
    };
    // Stored order of the keys.
    static const std::array<IntKey, 7> kIntKeys;
    static const std::array<RangeKey, 6> kRangeKeys;
};
