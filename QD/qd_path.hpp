#pragma once
// QD_PATH: a movement path (asset kind 14).
#include <cstdint>

#include "QD/qd_mng.hpp"

class QD_PATH : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_PATH;

    QD_PATH() { kind = KIND; }
    // FIXME: the point lists come with the path's own code.

    std::int32_t COMPMODE = 1;
    float TENSION = 0.5f;
};
