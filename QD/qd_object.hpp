#pragma once
// QD_OBJECT: a character, bullet or item definition (asset kind 10).
#include "QD/qd_mng.hpp"

class QD_OBJECT : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_OBJECT;

    QD_OBJECT() { kind = KIND; }
    // FIXME: the kind's own data, load, save, link and media come with its own code.
};
