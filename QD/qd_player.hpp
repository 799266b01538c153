#pragma once
// QD_PLAYER: a player ship definition (asset kind 4).
#include "QD/qd_mng.hpp"

class QD_PLAYER : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_PLAYER;

    QD_PLAYER() { kind = KIND; }
    // FIXME: the kind's own data, load, save, link and media come with its own code.
};
