#pragma once
// QD_SOUND: a sound effect (asset kind 2), loaded from a file of the archive when first acquired.
#include <cstdint>
#include <string>

#include "QD/qd_mng.hpp"

class QD_SOUND : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SOUND;

    QD_SOUND() { kind = KIND; }
    // FIXME: the sound player that Finish makes from the loaded bytes comes with the audio code.

    std::string SOUNDNAME;     // file name in the archive
    std::int32_t VOLUME = 100; // percent
};
