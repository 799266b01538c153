#pragma once
// QD_LAYOUT: a HUD layout (asset kind 13).
#include "QD/qd_mng.hpp"

class QD_LAYOUT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_LAYOUT;

    QD_LAYOUT() { kind = KIND; }
    // FIXME: the parts, and the two default parts of a new layout (a SCREEN part and a MAIN part
    // covering the play area), come with the layout's own code.
};
