#pragma once
// hvn::VoiceStream_X28: an audio's source voice and the callback that feeds it the Wave's frames
// in small buffers (windows into the Wave, never copies), wrapping round the loop range.
//
// The refill and end-of-stream callbacks run on the mixer's thread without the back-end mutex;
// the fields they share with the locked operations are atomics.
#include <atomic>
#include <utility>

#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace hvn {

class Wave;

class VoiceStream_X28 final : public sys::xaudio2::IXAudio2VoiceCallback {
public:
    static constexpr double MinSpeed = 1.0 / 1024.0;

    // wave: the record's Wave, which must stay in place while the voice exists.
    VoiceStream_X28(sys::xaudio2::IXAudio2* engine, const Wave* wave) noexcept : m_engine(engine), m_wave(wave) {}
    ~VoiceStream_X28();
    VoiceStream_X28(const VoiceStream_X28&) = delete;
    VoiceStream_X28& operator=(const VoiceStream_X28&) = delete;

    // Creates the voice (float stereo at the Wave's rate) with everything reset: position 0,
    // volumes, fade factor and speed 1.0.
    bool createVoice(double maxRatio);
    bool startVoice();
    void pauseVoice();
    // Drops the voice and creates it afresh (see createVoice); nothing when not started.
    void stopVoice();
    // Stop, flush and destroy.
    void destroyVoice();
    // Channel volumes = fade factor x the set volumes.
    void applyVolume();

    bool hasVoice() const noexcept { return m_voice != nullptr; }
    bool isStarted() const noexcept { return m_started; }
    bool isPaused() const noexcept { return m_paused; }
    bool hasEnded() const noexcept { return m_ended; }

    void setLoop(bool loop, uint64 begin, uint64 end);
    Optional<std::pair<uint64, uint64>> getLoop() const;
    uint64 loopEnd() const noexcept { return m_loopEnd; }
    bool isLooping() const noexcept { return m_loop; }
    // Next frame handed over = position; loop count 0. pos must lie within the Wave.
    void seekTo(uint64 pos);

    void setVolumeLR(double left, double right);
    std::pair<double, double> getVolumeLR() const { return {m_left, m_right}; }
    void setFadeFactor(double factor) { m_fadeFactor = factor; }
    void setSpeed(double speed);
    double getSpeed() const noexcept { return m_speed; }
    double maxSpeed() const noexcept { return m_maxSpeed; }

    int64 posSample() const;
    int64 streamPosSample() const noexcept { return static_cast<int64>(m_readPos.load()); }
    int64 samplesPlayed() const;

    // Mixer callbacks.
    void OnVoiceProcessingPassStart(uint32_t bytesRequired) override;
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override;
    void OnBufferStart(void*) override {}
    void OnBufferEnd(void*) override {}
    void OnLoopEnd(void*) override {}
    void OnVoiceError(void*, sys::xaudio2::HRESULT) override {}

private:
    void resetState();
    void submit(uint64 first, uint64 count, bool endOfStream);
    uint64 playedFrames() const;

    sys::xaudio2::IXAudio2* m_engine;
    const Wave* m_wave;
    std::atomic<bool> m_loop = false;
    std::atomic<uint64> m_loopBegin = 0;
    std::atomic<uint64> m_loopEnd = 0;
    sys::xaudio2::IXAudio2SourceVoice* m_voice = nullptr;
    std::atomic<uint64> m_submitted = 0;
    std::atomic<int64> m_positionBase = 0;
    std::atomic<uint64> m_submittedAtWrap = 0;
    std::atomic<uint64> m_loopCount = 0;
    std::atomic<uint64> m_readPos = 0;
    // Where hearing starts after a seek, and the frames queued before it.
    std::atomic<int64> m_startPos = 0;
    std::atomic<uint64> m_submittedAtSeek = 0;
    std::atomic<double> m_left = 1.0;
    std::atomic<double> m_right = 1.0;
    std::atomic<double> m_fadeFactor = 1.0;
    std::atomic<double> m_speed = 1.0;
    std::atomic<double> m_maxSpeed = 2.0;
    std::atomic<bool> m_started = false;
    std::atomic<bool> m_paused = false;
    std::atomic<bool> m_ended = false;
};

} // namespace hvn
