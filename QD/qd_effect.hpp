#pragma once
// QD_EFFECT: an effect (asset kind 7); a new one has no seed records.
#include "QD/qd_mng.hpp"

class QD_EFFECT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_EFFECT;

    QD_EFFECT() { kind = KIND; }
    // FIXME: the kind's own data, load, save, link and media come with its own code.
};
