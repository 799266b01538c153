#pragma once
// A voice mixer shaped after XAudio2: an engine, one mastering voice, source voices with buffer
// queues and callbacks, frequency ratio (linear resampling) and volumes.
//
// Buffers are queued by reference: the caller keeps the memory in place until the voice has
// played or flushed it, or has been destroyed. Callbacks run on the mixing thread (the output
// device's thread, or the thread calling RenderOffline) while the engine's lock is held; they may
// call the methods of any voice of the same engine.
//
// Results are HRESULT-shaped: S_OK (0) or a negative error code.
#include <cstdint>

namespace hvn::sys::xaudio2 {

using HRESULT = int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT XAUDIO2_E_INVALID_CALL = static_cast<HRESULT>(0x88960001u);
inline constexpr HRESULT XAUDIO2_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88960004u);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
inline constexpr uint32_t XAUDIO2_END_OF_STREAM = 0x40;
inline constexpr uint32_t XAUDIO2_DEFAULT_CHANNELS = 0;
inline constexpr uint32_t XAUDIO2_DEFAULT_SAMPLERATE = 0;
inline constexpr uint32_t XAUDIO2_DEFAULT_PROCESSOR = 1;
inline constexpr uint32_t XAUDIO2_ANY_PROCESSOR = 0xFFFFFFFFu;
inline constexpr float XAUDIO2_MIN_FREQ_RATIO = 1.0f / 1024.0f;
inline constexpr float XAUDIO2_MAX_FREQ_RATIO = 1024.0f;
// Front left | front right: the mask of the stereo mastering voice.
inline constexpr uint32_t SPEAKER_STEREO = 0x3;

struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

struct XAUDIO2_BUFFER {
    uint32_t Flags = 0;
    uint32_t AudioBytes = 0;
    const uint8_t* pAudioData = nullptr;
    uint32_t PlayBegin = 0;
    uint32_t PlayLength = 0; // 0: the whole buffer from PlayBegin
    uint32_t LoopBegin = 0;  // looping inside a buffer is not supported: must stay 0
    uint32_t LoopLength = 0;
    uint32_t LoopCount = 0;
    void* pContext = nullptr;
};

struct XAUDIO2_VOICE_STATE {
    void* pCurrentBufferContext = nullptr;
    uint32_t BuffersQueued = 0;
    // Source frames played since the voice was created or an end-of-stream buffer was played.
    uint64_t SamplesPlayed = 0;
};

class IXAudio2VoiceCallback {
public:
    virtual void OnVoiceProcessingPassStart(uint32_t bytesRequired) = 0;
    virtual void OnVoiceProcessingPassEnd() = 0;
    virtual void OnStreamEnd() = 0;
    virtual void OnBufferStart(void* bufferContext) = 0;
    virtual void OnBufferEnd(void* bufferContext) = 0;
    virtual void OnLoopEnd(void* bufferContext) = 0;
    virtual void OnVoiceError(void* bufferContext, HRESULT error) = 0;

protected:
    ~IXAudio2VoiceCallback() = default;
};

class IXAudio2SourceVoice {
public:
    // Playback starts at the next processing pass; refills are asked while started.
    virtual HRESULT Start(uint32_t flags = 0) = 0;
    // Halts playback; queued buffers and the play position stay.
    virtual HRESULT Stop(uint32_t flags = 0) = 0;
    virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* buffer) = 0;
    // Drops every queued buffer (the one playing too); SamplesPlayed is kept.
    virtual HRESULT FlushSourceBuffers() = 0;
    virtual void GetState(XAUDIO2_VOICE_STATE* state, uint32_t flags = 0) = 0;
    // Clamped to [XAUDIO2_MIN_FREQ_RATIO, the voice's maximum ratio].
    virtual HRESULT SetFrequencyRatio(float ratio) = 0;
    virtual void GetFrequencyRatio(float* ratio) = 0;
    virtual HRESULT SetVolume(float volume) = 0;
    virtual void GetVolume(float* volume) = 0;
    // One volume per source channel; each source channel goes to its own output channel (mono
    // goes to both).
    virtual HRESULT SetChannelVolumes(uint32_t channels, const float* volumes) = 0;
    virtual void GetChannelVolumes(uint32_t channels, float* volumes) = 0;
    // Ends the voice: when it returns, no callback of the voice runs or will run.
    virtual void DestroyVoice() = 0;

protected:
    ~IXAudio2SourceVoice() = default;
};

class IXAudio2MasteringVoice {
public:
    virtual HRESULT GetChannelMask(uint32_t* channelMask) = 0;
    virtual HRESULT SetVolume(float volume) = 0;
    virtual void GetVolume(float* volume) = 0;
    virtual void DestroyVoice() = 0;

protected:
    ~IXAudio2MasteringVoice() = default;
};

class IXAudio2 {
public:
    // Source voices take 32-bit IEEE float, one or two channels, 1 kHz to 200 kHz.
    virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** voice, const WAVEFORMATEX* format,
                                      uint32_t flags = 0, float maxFrequencyRatio = 2.0f,
                                      IXAudio2VoiceCallback* callback = nullptr) = 0;
    // Opens the output (see SetOutputDriver); fails, leaving *voice null, when none opens.
    // Always two channels; sampleRate 0 takes the output's rate (44100 offline).
    virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** voice,
                                         uint32_t channels = XAUDIO2_DEFAULT_CHANNELS,
                                         uint32_t sampleRate = XAUDIO2_DEFAULT_SAMPLERATE,
                                         uint32_t flags = 0) = 0;
    // Renders `frames` stereo frames (interleaved float) through the offline output, running the
    // callbacks as the device would. False, writing nothing, unless the mastering voice exists
    // on the offline output.
    virtual bool RenderOffline(float* interleaved, uint32_t frames) = 0;
    // The mastering voice's rate; 0 without one.
    virtual uint32_t OutputSampleRate() = 0;
    // Destroys the engine; its voices must have been destroyed.
    virtual void Release() = 0;

protected:
    ~IXAudio2() = default;
};

// Creates an engine. flags must be 0; the processor value is accepted and ignored.
HRESULT XAudio2Create(IXAudio2** engine, uint32_t flags = 0,
                      uint32_t processor = XAUDIO2_DEFAULT_PROCESSOR);

// Output drivers, tried in order by CreateMasteringVoice: "sdl" (the SDL2 audio device) and
// "offline" (no device; the caller pulls frames with RenderOffline), which is taken only when
// named. The name comes from SetOutputDriver, else the environment variable HVN_AUDIO_OUTPUT;
// empty means every driver that is not demand-only, in order. A named driver that does not open
// is not replaced by another.
void SetOutputDriver(const char* name);
const char* OutputDriver();

} // namespace hvn::sys::xaudio2
