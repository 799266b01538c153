#pragma once
// QD_SPRITE: a sprite sheet (asset kind 1).
#include "QD/qd_mng.hpp"

class QD_SPRITE : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SPRITE;

    QD_SPRITE() { kind = KIND; }
    // FIXME: the kind's own data, load, save, link and media come with its own code.
};
