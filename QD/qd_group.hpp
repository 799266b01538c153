#pragma once
// QD_GROUP: a formation (asset kind 11) that a stage's placements bring on.
#include <cstdint>

#include "QD/qd_mng.hpp"

class QD_GROUP : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_GROUP;

    QD_GROUP() { kind = KIND; }
    // FIXME: the members and the media forwarding come with the formation's own code.

    bool SYNCBG = false;
    std::int32_t SCORE = 0;
};
