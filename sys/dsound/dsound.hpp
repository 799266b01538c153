#pragma once
// A streaming-buffer device shaped after DirectSound, on the voice mixer of sys/xaudio2: each
// secondary buffer is a circular block of 16-bit PCM that one source voice of the mixer plays,
// so the music goes to the same output as every other sound (and renders offline with it).
//
// Cursors: the play cursor is where playback is, moved at the end of each mixing pass; the write
// cursor is where the mixer reads next, ahead by the frames it holds. Bytes between the two must
// not be written. Position notifications fire when the play cursor passes their offset
// (DSBPN_OFFSETSTOP when the buffer stops), on the mixing thread.
//
// Objects are reference-counted: Release drops a reference, the last one destroys. A buffer holds
// its device; every buffer must be released before the mixer engine is. Methods may be called
// from any thread. Results are HRESULT-shaped: DS_OK (0) or a negative error code.
#include <cstdint>

#include "sys/dsound/event.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace hvn::sys::dsound {

// The result type and the wave format are the mixer's (one platform, one definition).
using xaudio2::FAILED;
using xaudio2::HRESULT;
using xaudio2::SUCCEEDED;
using xaudio2::WAVEFORMATEX;

inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_GENERIC = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT DSERR_INVALIDPARAM = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT DSERR_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
inline constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
inline constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);

inline constexpr uint16_t WAVE_FORMAT_PCM = 1;

inline constexpr uint32_t DSSCL_NORMAL = 1;
inline constexpr uint32_t DSSCL_PRIORITY = 2;
inline constexpr uint32_t DSSCL_EXCLUSIVE = 3;
inline constexpr uint32_t DSSCL_WRITEPRIMARY = 4;

inline constexpr uint32_t DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr uint32_t DSBCAPS_LOCSOFTWARE = 0x8;
inline constexpr uint32_t DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr uint32_t DSBCAPS_CTRLPAN = 0x40;
inline constexpr uint32_t DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr uint32_t DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
inline constexpr uint32_t DSBCAPS_GLOBALFOCUS = 0x8000;

inline constexpr uint32_t DSBPLAY_LOOPING = 0x1;
inline constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
inline constexpr uint32_t DSBSTATUS_LOOPING = 0x4;
inline constexpr uint32_t DSBLOCK_FROMWRITECURSOR = 0x1;
inline constexpr uint32_t DSBLOCK_ENTIREBUFFER = 0x2;
inline constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFFu;

inline constexpr int32_t DSBVOLUME_MIN = -10000; // hundredths of a decibel; silence
inline constexpr int32_t DSBVOLUME_MAX = 0;
inline constexpr int32_t DSBPAN_LEFT = -10000;
inline constexpr int32_t DSBPAN_RIGHT = 10000;
inline constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
inline constexpr uint32_t DSBFREQUENCY_MIN = 1000; // the mixer's source-rate range
inline constexpr uint32_t DSBFREQUENCY_MAX = 200000;
inline constexpr uint32_t DSBSIZE_MIN = 4;
inline constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;
inline constexpr uint32_t DSBNOTIFICATIONS_MAX = 100000;

struct DSBUFFERDESC {
    uint32_t dwSize = sizeof(DSBUFFERDESC);
    uint32_t dwFlags = 0;
    uint32_t dwBufferBytes = 0; // 0 for the primary buffer
    uint32_t dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr; // null for the primary buffer
};

struct DSBPOSITIONNOTIFY {
    uint32_t dwOffset;   // byte offset in the buffer, or DSBPN_OFFSETSTOP
    Event* hEventNotify; // signalled on the mixing thread; owned by the caller
};

class IDirectSoundNotify {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Replaces the buffer's notifications; only while the buffer is stopped. The events must stay
    // alive until the buffer is released or its notifications are replaced.
    virtual HRESULT SetNotificationPositions(uint32_t count, const DSBPOSITIONNOTIFY* positions) = 0;

protected:
    ~IDirectSoundNotify() = default;
};

class IDirectSoundBuffer {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Secondary buffers: the byte offsets of the play and write cursors (either pointer may be null).
    virtual HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual HRESULT GetStatus(uint32_t* status) = 0;
    // Pointers into the buffer for `bytes` bytes from `offset`: the second part is the wrapped
    // rest (null, 0 when none). Writes may happen without any lock until Unlock.
    virtual HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                         uint32_t* bytes2, uint32_t flags) = 0;
    virtual HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
    // Starts at the play cursor; without DSBPLAY_LOOPING stops at the end of the buffer.
    virtual HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    // Stops; the play cursor stays where playback stopped, so Play resumes there.
    virtual HRESULT Stop() = 0;
    virtual HRESULT SetCurrentPosition(uint32_t offset) = 0;
    // Hundredths of a decibel, DSBVOLUME_MIN (silence) to DSBVOLUME_MAX (as written).
    virtual HRESULT SetVolume(int32_t volume) = 0;
    virtual HRESULT GetVolume(int32_t* volume) = 0;
    // Hundredths of a decibel of attenuation of the other side; 0 centre.
    virtual HRESULT SetPan(int32_t pan) = 0;
    virtual HRESULT GetPan(int32_t* pan) = 0;
    // Samples per second; DSBFREQUENCY_ORIGINAL returns to the format's rate.
    virtual HRESULT SetFrequency(uint32_t frequency) = 0;
    virtual HRESULT GetFrequency(uint32_t* frequency) = 0;
    // Primary buffer only: the format it is asked to mix in (the mixer keeps its own).
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format) = 0;
    // Secondary buffers made with DSBCAPS_CTRLPOSITIONNOTIFY: their notify interface (a new
    // reference).
    virtual HRESULT QueryNotify(IDirectSoundNotify** notify) = 0;

protected:
    ~IDirectSoundBuffer() = default;
};

class IDirectSound8 {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Recorded only: every level shares the mixer's output.
    virtual HRESULT SetCooperativeLevel(void* window, uint32_t level) = 0;
    // Secondary buffers: 16-bit PCM, one or two channels, DSBFREQUENCY_MIN to DSBFREQUENCY_MAX,
    // DSBSIZE_MIN to DSBSIZE_MAX bytes, a whole number of frames. outer must be null.
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) = 0;

protected:
    ~IDirectSound8() = default;
};

// A device over the mixer engine, which must already have its mastering voice and must outlive
// every object made here. DSERR_NODRIVER without an engine or a mastering voice.
HRESULT DirectSoundCreate8(xaudio2::IXAudio2* engine, IDirectSound8** device);

} // namespace hvn::sys::dsound
