#pragma once
// The XAudio2 back-ends of the audio engine. CAudio_X28 and CAudio_X27 share everything but how
// the engine is made and what init reads first; on this platform both run on sys/xaudio2's mixer.
//
// Threads: the application thread creates, releases and drives audios; the audio thread runs
// the fade pass every 20 ms; the mixer's thread runs the streaming callbacks. Lock order: the
// back-end mutex, then the audio table's mutex.
#include <atomic>
#include <mutex>
#include <thread>

#include "framework/audio/audio_data_x28.hpp"
#include "framework/core/engine/asset_id_table.hpp"
#include "framework/core/interfaces/audio.hpp"
#include "framework/core/thread/worker_thread.hpp"

namespace hvn {

// The 2.7 records behave exactly as the 2.8 ones.
using AudioData_X27 = AudioData_X28;
using VoiceStream_X27 = VoiceStream_X28;
using SimpleVoice_X27 = SimpleVoice_X28;

namespace detail {

class AudioXAudio2 : public IHalvernAudio {
public:
    ~AudioXAudio2() override;

    bool hasAudioDevice() const override { return m_master != nullptr; }
    AudioID create(Wave&& wave) override;
    AudioID createShared(std::shared_ptr<const Wave> wave) override;
    void release(AudioID id) override;
    uint32 samplingRate(AudioID id) override;
    size_t samples(AudioID id) override;
    void setLoop(AudioID id, bool loop, uint64 loopBegin, uint64 loopEnd) override;
    Optional<std::pair<uint64, uint64>> getLoop(AudioID id) override;
    bool play(AudioID id, const Duration& fade) override;
    void pause(AudioID id, const Duration& fade) override;
    void stop(AudioID id, const Duration& fade) override;
    void playOneShot(AudioID id, double volume, double pitch) override;
    void stopAllShots(AudioID id) override;
    bool isPlaying(AudioID id) override;
    bool isPaused(AudioID id) override;
    int64 posSample(AudioID id) override;
    int64 streamPosSample(AudioID id) override;
    int64 samplesPlayed(AudioID id) override;
    const Wave& getWave(AudioID id) override;
    void setPosSample(AudioID id, int64 pos) override;
    void setVolumeLR(AudioID id, const std::pair<double, double>& volume) override;
    std::pair<double, double> getVolumeLR(AudioID id) override;
    void setSpeed(AudioID id, double speed) override;
    double getSpeed(AudioID id) override;
    std::pair<double, double> getMinMaxSpeed(AudioID id) override;
    bool updateFade() override;
    void fadeMasterVolume() override;

    // The mixer under this back-end (tests pull rendered frames from it); null without one.
    sys::xaudio2::IXAudio2* xaudio2() const noexcept { return m_xaudio2; }
    double masterVolume() const noexcept { return m_masterVolume; }
    // The record behind an ID (the null audio for an unknown one); null before a good init.
    // Hold the back-end mutex (lock()) while using it.
    AudioData_X28* record(AudioID id);
    std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }
    // Ends the 20 ms fade thread, for callers that run every fade pass themselves (tests that
    // step fades by hand and must not race the thread).
    void stopFadeThread();

protected:
    explicit AudioXAudio2(const char32_t* className);
    // Builds the null audio, stores it as ID 0 and starts the audio thread.
    bool initNullAudio();

    const char32_t* m_className;
    sys::xaudio2::IXAudio2* m_xaudio2 = nullptr;
    sys::xaudio2::IXAudio2MasteringVoice* m_master = nullptr;

private:
    void threadMain();
    bool fadePass();

    double m_masterVolume = 1.0;
    AssetIDTable<AudioData_X28> m_table{U"Audio"};
    WorkerThread m_thread;
    std::mutex m_mutex;
    // Cleared by the destructor to end the audio thread. One per back-end object, so an engine
    // made after another has gone still runs its fades.
    std::atomic<bool> m_running = true;
    std::atomic<bool> m_threadStopped = false;
};

} // namespace detail

class CAudio_X28 final : public detail::AudioXAudio2 {
public:
    // Creates the mixer and its output; without an output hasAudioDevice answers false.
    CAudio_X28();
    bool init() override;

private:
    uint32 m_channelMask = 0;
};

class CAudio_X27 final : public detail::AudioXAudio2 {
public:
    CAudio_X27();
    bool init() override;
};

} // namespace hvn
