// The device and its primary buffer: the mixer engine is the real output, so both only keep what
// they are told.
#include <atomic>
#include <cmath>
#include <mutex>

#include "sys/dsound/buffer.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace hvn::sys::dsound {
namespace {

// Starts with one reference, the creator's. Buffers add their own, so the caller may release the
// device first and it lives on until the last buffer goes.
class Device final : public IDirectSound8 {
public:
    explicit Device(xaudio2::IXAudio2& engine) : m_engine(engine) {}

    uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        // The acquire-release order makes every other thread's earlier use of the object visible
        // to the thread that drops the last reference, before it deletes.
        const uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    HRESULT SetCooperativeLevel(void*, uint32_t level) override {
        // The four levels run from 1 to 4 without gaps, so a range check covers them; 0 and 5 are
        // refused.
        if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        m_level.store(level, std::memory_order_relaxed);
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override {
        // Checked ahead of the rest so that the out pointer can be nulled: every later failure
        // here leaves the caller with null, not a stale pointer.
        if (!buffer) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (!desc || desc->dwSize != sizeof(DSBUFFERDESC) || outer) return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // A primary buffer has no storage of its own and takes its format through SetFormat,
            // so a size or format in the description is an error.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
            return CreatePrimaryBuffer(*this, buffer);
        }
        return CreateSecondaryBuffer(*this, m_engine, *desc, buffer);
    }

private:
    // Private, so the object can only be destroyed through Release; it must therefore live on the
    // heap.
    ~Device() = default;

    std::atomic<uint32_t> m_refs{1};
    std::atomic<uint32_t> m_level{DSSCL_NORMAL};
    // Borrowed, not counted: the engine must outlive the device.
    xaudio2::IXAudio2& m_engine;
};

// Keeps its settings under m_mutex, while the reference count is atomic and needs no lock. Calls
// that need sample memory, a cursor, pan or a frequency fail with DSERR_INVALIDCALL.
class PrimaryBuffer final : public IDirectSoundBuffer {
public:
    explicit PrimaryBuffer(IDirectSound8& device) : m_device(device) { m_device.AddRef(); }

    uint32_t AddRef() override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() override {
        const uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) {
            // Copied out first because m_device is gone after the delete. The device is released
            // last, as this may be the reference that destroys it.
            IDirectSound8& device = m_device;
            delete this;
            device.Release();
        }
        return left;
    }

    HRESULT GetCurrentPosition(uint32_t*, uint32_t*) override { return DSERR_INVALIDCALL; }
    HRESULT GetStatus(uint32_t* status) override {
        if (!status) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        *status = m_playing ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
        return DS_OK;
    }
    HRESULT Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*, uint32_t) override { return DSERR_INVALIDCALL; }
    HRESULT Unlock(void*, uint32_t, void*, uint32_t) override { return DSERR_INVALIDCALL; }
    HRESULT Play(uint32_t, uint32_t, uint32_t flags) override {
        // With no end to stop at, only looping playback is accepted. Playing again while already
        // playing succeeds and changes nothing.
        if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        m_playing = true;
        return DS_OK;
    }
    HRESULT Stop() override {
        std::lock_guard lock(m_mutex);
        m_playing = false;
        return DS_OK;
    }
    HRESULT SetCurrentPosition(uint32_t) override { return DSERR_INVALIDCALL; }
    HRESULT SetVolume(int32_t volume) override {
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        m_volume = volume;
        return DS_OK;
    }
    HRESULT GetVolume(int32_t* volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        *volume = m_volume;
        return DS_OK;
    }
    HRESULT SetPan(int32_t) override { return DSERR_INVALIDCALL; }
    HRESULT GetPan(int32_t*) override { return DSERR_INVALIDCALL; }
    HRESULT SetFrequency(uint32_t) override { return DSERR_INVALIDCALL; }
    HRESULT GetFrequency(uint32_t*) override { return DSERR_INVALIDCALL; }
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        // The derived fields must agree with the basic ones: 16-bit stereo at 44,100 Hz needs a
        // block of 2 * 16 / 8 = 4 bytes and 44,100 * 4 = 176,400 bytes per second. A refused
        // format leaves the previous one in place.
        if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels < 1 || format->nChannels > 2 ||
            (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) ||
            format->nBlockAlign != format->nChannels * format->wBitsPerSample / 8 ||
            format->nAvgBytesPerSec != format->nSamplesPerSec * format->nBlockAlign) {
            return DSERR_BADFORMAT;
        }
        std::lock_guard lock(m_mutex);
        m_format = *format;
        return DS_OK;
    }
    HRESULT GetFormat(WAVEFORMATEX* format) override {
        if (!format) return DSERR_INVALIDPARAM;
        std::lock_guard lock(m_mutex);
        *format = m_format;
        return DS_OK;
    }
    HRESULT QueryNotify(IDirectSoundNotify** notify) override {
        // Nulled even though the call fails, so a caller that ignores the result holds no stray
        // pointer.
        if (notify) *notify = nullptr;
        return DSERR_INVALIDCALL;
    }

private:
    ~PrimaryBuffer() = default;

    std::atomic<uint32_t> m_refs{1};
    IDirectSound8& m_device;
    std::mutex m_mutex;
    // Until SetFormat: the format the shell asks for, 16-bit stereo 44,100 Hz.
    WAVEFORMATEX m_format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    int32_t m_volume = DSBVOLUME_MAX;
    bool m_playing = false;
};

} // namespace

float GainOf(int32_t hundredthsOfDecibel) noexcept {
    // The formula would still give 0.00001 at -10000, so silence needs its own case.
    if (hundredthsOfDecibel <= DSBVOLUME_MIN) return 0.0f;
    if (hundredthsOfDecibel >= 0) return 1.0f;
    // An amplitude gain is 10^(dB / 20), and hundredths make that 2000: -2000 is -20 dB, a gain of
    // 0.1, and -600 gives about 0.5.
    return std::pow(10.0f, static_cast<float>(hundredthsOfDecibel) / 2000.0f);
}

// The pointer must not be null; CreateSoundBuffer has checked it. The new buffer's single
// reference passes to the caller.
HRESULT CreatePrimaryBuffer(IDirectSound8& device, IDirectSoundBuffer** buffer) {
    *buffer = new PrimaryBuffer(device);
    return DS_OK;
}

HRESULT DirectSoundCreate8(xaudio2::IXAudio2* engine, IDirectSound8** device) {
    if (!device) return DSERR_INVALIDPARAM;
    *device = nullptr;
    // An output rate of 0 is how an engine without a mastering voice shows itself.
    if (!engine || engine->OutputSampleRate() == 0) return DSERR_NODRIVER;
    *device = new Device(*engine);
    return DS_OK;
}

} // namespace hvn::sys::dsound
