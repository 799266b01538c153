#pragma once
// ZT_BGM_STREAM: one background-music stream. The shell's streaming player (ZT_BGM_PLAYER)
// implements it on the sound device; the runtime drives one through its own music-stream
// interface, which the shell host adapts (ZT_SHELL_HOST::CreateMusicStream).
//
// A stream plays the Ogg Vorbis file named at Open, from the mounted archives or, with none
// mounted, from disk. While the host has no sound device Open answers false and the rest do
// nothing. Every call may come from any thread.
#include <cstdint>

class ZT_BGM_STREAM {
public:
    virtual ~ZT_BGM_STREAM() = default;

    // Closes any open file, then opens `name` (its size looked up once and handed to the
    // decoder's open). False when the file is missing, empty or not Ogg Vorbis, and when there is
    // no sound device or the device takes no buffer for it. The runtime drops its stream only for
    // the first kind: for the others the shell host's music plays silent (CreateMusicStream), so
    // the game goes the same way with or without sound.
    virtual bool Open(const char* name) = 0;
    // From the beginning; with loop the music repeats (between its loop points when it has them).
    // Nothing while already playing.
    virtual void Play(bool loop) = 0;
    virtual void Stop() = 0;
    // True pauses a playing stream, false resumes a paused one; other calls do nothing.
    virtual void Pause(bool pause) = 0;
    // level: the music's own volume (0-100) times the fade factor; the player's music and master
    // volumes scale it further.
    virtual void SetVolume(std::int32_t level) = 0;
    // A muted stream plays silently; its volume is applied again when unmuted.
    virtual void SetMuted(bool muted) = 0;
    // Undoes Open; the stream may be opened again.
    virtual void Close() = 0;

    // Between Play and Stop (the end of a non-looping music does not clear it).
    virtual bool IsPlaying() const = 0;
    // Stopped by Stop, or by itself at the end of a non-looping music.
    virtual bool IsStopped() const = 0;
};
