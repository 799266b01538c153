#pragma once
// QD_MUSIC: a piece of background music (asset kind 3), streamed by the shell's music player.
#include <cstdint>
#include <string>

#include "QD/qd_mng.hpp"

class QD_MUSIC : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_MUSIC;

    QD_MUSIC() { kind = KIND; }
    // FIXME: the music player and the kind's own fields come with the shell's music streaming.

    std::string MUSICNAME;     // file name in the archive
    std::int32_t VOLUME = 100; // percent
};
