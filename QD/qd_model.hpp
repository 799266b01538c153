#pragma once
// QD_MODEL: a 3D model (asset kind 15).
#include <string>

#include "QD/qd_mng.hpp"

class QD_MODEL : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_MODEL;

    QD_MODEL() { kind = KIND; }
    // FIXME: the texture and clip lists and the kind's own initialisation come with its own code.

    std::string DAEFILE, QDMAFILE, QDMDFILE;
};
