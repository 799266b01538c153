#pragma once
// QD_SCRIPT: a task script (asset kind 9).
#include "QD/qd_mng.hpp"

class QD_SCRIPT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SCRIPT;

    QD_SCRIPT() { kind = KIND; }
    // FIXME: the kind's own data, load, save, link and media come with its own code.
};
