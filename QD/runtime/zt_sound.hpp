#pragma once
// What the game's sound control drives: the voice of one sound effect and the stream of the
// current music. The runtime lives below the audio layer and the shell, so the host makes both
// (ZT_HOST::DecodeSe, ZT_HOST::CreateMusicStream); the runtime keeps the fades and volume
// words and only hands each its level.
// Application thread only, but for a ZT_SE_SAMPLES before it is made a voice.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/core/base/memory_ledger.hpp"

// Decoded bytes a sound effect may take, its silent tail included: what a file may make the
// decoder spend (the M4A demuxer's bound on its sample list is derived from it). Within it, the
// decoded samples are charged to the process's memory ledger with the voice. A sound past it, or
// past what the ledger leaves, is not played, and is named once: only what is heard changes (a
// host without audio makes no voice at all, and plays the same game).
inline constexpr std::size_t ZT_MAX_SE_BYTES = std::size_t{32} << 20;

// One decoded sound effect ready to play (an audio handle of the framework, in the shell).
class ZT_SE_VOICE {
public:
    virtual ~ZT_SE_VOICE() = default;
    // A stopped voice plays again from its beginning.
    virtual void Stop() = 0;
    virtual void SetLoop(bool loop) = 0;
    // 0.0 silent to 1.0 full.
    virtual void SetVolume(double volume) = 0;
    virtual void Play() = 0;
};

// A sound effect's samples decoded from its file: decoded on any thread, made voices on the
// application thread.
class ZT_SE_SAMPLES {
public:
    virtual ~ZT_SE_SAMPLES() = default;
    // The bytes the samples take (what the voices hold together).
    virtual std::size_t Bytes() const = 0;
    // Application thread: a voice that plays them; each voice made shares them, with its own
    // position and volume (the sound assets that name one file). Null when the audio output
    // cannot.
    virtual std::unique_ptr<ZT_SE_VOICE> MakeVoice() = 0;
};

// What decoding a sound effect's file gave (ZT_HOST::DecodeSe).
struct ZT_SE_DECODE {
    std::unique_ptr<ZT_SE_SAMPLES> samples; // null when nothing plays
    bool tooLarge = false; // the samples with their tail would pass the bytes the decode was given
};

// What decoding a sound effect's file will hold, read from its headers (ZT_HOST::StatedSe): its
// samples with their tail, and what the decoder allocates beside them while it decodes. Not known
// for a format that states no length: the decode itself finds it.
struct ZT_SE_STATED {
    bool known = false;
    std::size_t samplesBytes = 0;
    std::size_t workBytes = 0;
    // Not empty when the headers state more than the file holds (known, nothing decodes): why,
    // in UTF-8, the decoder's own line ("Ogg Vorbis: stream ends early").
    std::string damage{};
};

// The sound-effect player of one sound asset: its voice with the ledger's charge for its samples,
// and the volume word last set.
struct ZT_SE_PLAYER {
    std::unique_ptr<ZT_SE_VOICE> voice;
    // Shared by the players of the assets that name one file, as the samples are; given back
    // with the last of them.
    std::shared_ptr<const hvn::LedgerCharge> charge;
    std::int32_t volumeWord = 0; // 1/10000
    bool ready = false;
    // The step asked to play it (ZT_STEP_REQUESTS::sePlays), with this loop the last time.
    bool playPending = false;
    bool playLoop = false;

    // Takes the voice and its charge; false (and not ready, the charge given back) without a voice.
    bool Create(std::unique_ptr<ZT_SE_VOICE> made, std::shared_ptr<const hvn::LedgerCharge> samplesCharge = {});
    void Release();
};

// The streaming player of the current music.
class ZT_MUSIC_STREAM {
public:
    virtual ~ZT_MUSIC_STREAM() = default;
    // Opens a music file of the archive (or of the disk); false when it cannot be played.
    virtual bool Open(const std::string& name) = 0;
    // From the beginning; looping when asked.
    virtual void Play(bool loop) = 0;
    // The music's volume (percent) times its fade level; the user's music and master volumes scale it inside.
    virtual void SetVolume(std::int32_t volume) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Whether a stream that does not loop has played to its end.
    virtual bool Finished() const = 0;
    virtual void Close() = 0;
};

// The stream of a host without music output: it opens every name and stays silent. It keeps
// what it was told, so its state can be read back.
class ZT_SILENT_MUSIC_STREAM : public ZT_MUSIC_STREAM {
public:
    bool Open(const std::string& name) override {
        opened = name;
        return true;
    }
    void Play(bool loop) override {
        playing = true;
        paused = false;
        looping = loop;
    }
    void SetVolume(std::int32_t v) override { volume = v; }
    void Pause() override { paused = playing; }
    void Resume() override { paused = false; }
    bool Finished() const override { return false; }
    void Close() override {
        playing = false;
        paused = false;
    }

    std::string opened;
    bool playing = false, paused = false, looping = false;
    std::int32_t volume = 0;
};
