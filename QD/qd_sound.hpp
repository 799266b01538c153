#pragma once
// QD_SOUND: a sound effect (asset kind 2), loaded from a file of the archive when first acquired.
#include <cstdint>
#include <string>

#include "QD/qd_media.hpp"
#include "QD/qd_mng.hpp"

class QD_SOUND : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SOUND;

    QD_SOUND() { kind = KIND; }

    void Acquire() override { media.Acquire(SOUNDNAME); }
    void Release() override { media.Release(); }
    bool IsReady() override { return media.IsReady(); }
    // FIXME: Finish makes the sound player from media.Bytes(); it comes with the audio code.

    std::string SOUNDNAME;     // file name in the archive
    std::int32_t VOLUME = 100; // percent
    QD_MEDIA media;
};
