#pragma once
// QD_MUSIC: a piece of background music (asset kind 3). It is never fetched through the media
// protocol (its Acquire, Release and Finish are the base's, and it is always ready): the game's
// music playback opens a streaming player on MUSICNAME at the first play and keeps it here.
//
// Application thread only; the stream's own thread belongs to the player.
#include <cstdint>
#include <string>

#include "QD/qd_mng.hpp"

class QD_MUSIC : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_MUSIC;

    QD_MUSIC() { kind = KIND; }

    // Stops any fade, then reads the base keys, VOLUME (0 when absent) and MUSICNAME (empty when
    // absent).
    void Load(const QD_NODE& node) override;
    // The base keys, then VOLUME and MUSICNAME.
    void Save(QD_NODE& node) const override;
    // The music name, unless it is empty.
    void CollectFiles(QD_FILE_LIST& files) const override;

    std::int32_t VOLUME = 100; // percent of the music volume; not clamped here
    std::string MUSICNAME;     // Ogg Vorbis file name in the archive, code page 932 bytes
    // The streaming player of the current music is kept by the running game.

    // Run time, written by the game's music playback.
    // Playback state, not part of the asset: mutable, as the game holds musics by const pointer.
    mutable std::int32_t fading = 0;       // a fade is in progress
    mutable float fadeLevel = 0.0f;        // current fade factor, 0 to 1
    mutable float fadeStep = 0.0f;         // added per frame, towards fadeTarget
    mutable float fadeTarget = 0.0f;       // the level the fade stops at: 1 faded in, 0 faded out
};
