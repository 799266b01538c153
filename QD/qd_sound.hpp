#pragma once
// QD_SOUND: a sound effect (asset kind 2). Its file is fetched whole through the archive layer on
// the first Acquire and freed with the last Release; Finish turns the bytes into a playback object.
//
// The factory's defaults (volume 100) differ from the reader's (a node without VOLUME is silent).
// Application thread only; the loader thread fills the bytes between Acquire and IsReady true.
#include <cstdint>
#include <string>

#include "QD/qd_media.hpp"
#include "QD/qd_mng.hpp"

struct ZT_SE_PLAYER;

class QD_SOUND : public QD_MNG {
public:
    static constexpr std::int32_t KIND = QD_KIND_SOUND;

    QD_SOUND() { kind = KIND; }

    // Drops the bytes and every outstanding acquisition, then reads the base keys, VOLUME (0 when
    // absent) and SOUNDNAME (empty when absent).
    void Load(const QD_NODE& node) override;
    // The base keys, then VOLUME and SOUNDNAME.
    void Save(QD_NODE& node) const override;
    // The sound name, unless it is empty.
    void CollectFiles(QD_FILE_LIST& files) const override;
    // The first reference starts loading SOUNDNAME; a name that no archive holds gives no bytes.
    void Acquire() override { media.Acquire(SOUNDNAME); }
    // The last reference frees the bytes; a playback object made by Finish stays.
    void Release() override { media.Release(); }
    bool IsReady() override { return media.IsReady(); }
    // Makes the playback object from the bytes, once; nothing without bytes.
    void Finish() override;

    std::int32_t VOLUME = 100; // percent of the sound-effect volume; not clamped here
    std::string SOUNDNAME;     // file name in the archive, code page 932 bytes
    QD_MEDIA media;            // the file's bytes, from Acquire until the last Release

    // Run time, written by the game's sound playback.
    // Playback state, not part of the asset: mutable, as scripts hold sounds by const pointer.
    mutable ZT_SE_PLAYER* player = nullptr; // owned by the running game; null without a voice
    mutable std::int32_t fading = 0;  // a fade is in progress
    mutable float fadeLevel = 0.0f;   // current fade factor, 0 to 1
    mutable float fadeStep = 0.0f;    // change of the fade factor per frame
};
