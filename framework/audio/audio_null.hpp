/*
 * Stands in for a real back-end so that callers need no special case: setters drop their
 * arguments, and queries return constants whatever was set before. No state is shared between
 * calls, so they may come in any order.
 */
#pragma once
// hvn::CAudio_Null: the silent back-end, taken when no audio output opens. Every operation
// answers a fixed null value; no thread, no table.
#include "framework/core/interfaces/audio.hpp"

namespace hvn {

class CAudio_Null : public IHalvernAudio {
public:
    bool init() override;
    bool hasAudioDevice() const override { return false; }
    AudioID create(Wave&& wave) override;
    // The shared Wave is not kept; 0 is also what AudioXAudio2 returns when it refuses one.
    AudioID createShared(std::shared_ptr<const Wave>) override { return 0; }
    void release(AudioID) override {}
    uint32 samplingRate(AudioID) override { return 0; }
    size_t samples(AudioID) override { return 0; }
    void setLoop(AudioID, bool, uint64, uint64) override {}
    Optional<std::pair<uint64, uint64>> getLoop(AudioID) override { return none; }
    // True although nothing sounds: isPlaying still answers false afterwards.
    bool play(AudioID, const Duration&) override { return true; }
    void pause(AudioID, const Duration&) override {}
    void stop(AudioID, const Duration&) override {}
    void playOneShot(AudioID, double, double) override {}
    void stopAllShots(AudioID) override {}
    bool isPlaying(AudioID) override { return false; }
    bool isPaused(AudioID) override { return false; }
    int64 posSample(AudioID) override { return 0; }
    int64 streamPosSample(AudioID) override { return 0; }
    int64 samplesPlayed(AudioID) override { return 0; }
    // One empty Wave (rate 44100) for the whole process.
    const Wave& getWave(AudioID) override;
    void setPosSample(AudioID, int64) override {}
    void setVolumeLR(AudioID, const std::pair<double, double>&) override {}
    // Full volume on both sides, even after setVolumeLR, as AudioXAudio2 answers without a record.
    std::pair<double, double> getVolumeLR(AudioID) override { return {1.0, 1.0}; }
    void setSpeed(AudioID, double) override {}
    double getSpeed(AudioID) override { return 1.0; }
    std::pair<double, double> getMinMaxSpeed(AudioID) override { return {1.0, 1.0}; }
    // True means "still running", as in AudioXAudio2, where false ends the fade loop.
    bool updateFade() override { return true; }
    void fadeMasterVolume() override {}
};

} // namespace hvn
