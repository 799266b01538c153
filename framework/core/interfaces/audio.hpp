#pragma once
// Audio engine: engine holder slot 15. Owns every playable sound; handles (hvn::Audio) name an
// entry by its AudioID. ID 0 is the null audio.
#include <memory>
#include <utility>

#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

class Wave;
using AudioID = uint32;

class IHalvernAudio {
public:
    virtual ~IHalvernAudio() = default;
    // Called once by CSystem::init, which ignores the result.
    virtual bool init() = 0;
    virtual bool hasAudioDevice() const = 0;
    // Takes the Wave; ID 0 when it is empty or cannot be played.
    virtual AudioID create(Wave&& wave) = 0;
    // As create, the entry sharing the Wave's frames with whatever else holds it.
    virtual AudioID createShared(std::shared_ptr<const Wave> wave) = 0;
    virtual void release(AudioID id) = 0;
    virtual uint32 samplingRate(AudioID id) = 0;
    // The Wave's frame count.
    virtual size_t samples(AudioID id) = 0;
    virtual void setLoop(AudioID id, bool loop, uint64 loopBegin, uint64 loopEnd) = 0;
    virtual Optional<std::pair<uint64, uint64>> getLoop(AudioID id) = 0;
    virtual bool play(AudioID id, const Duration& fade) = 0;
    virtual void pause(AudioID id, const Duration& fade) = 0;
    virtual void stop(AudioID id, const Duration& fade) = 0;
    virtual void playOneShot(AudioID id, double volume, double pitch) = 0;
    virtual void stopAllShots(AudioID id) = 0;
    virtual bool isPlaying(AudioID id) = 0;
    virtual bool isPaused(AudioID id) = 0;
    // The frame being heard.
    virtual int64 posSample(AudioID id) = 0;
    // The next frame to be handed to the voice.
    virtual int64 streamPosSample(AudioID id) = 0;
    // Frames the current voice has played.
    virtual int64 samplesPlayed(AudioID id) = 0;
    virtual const Wave& getWave(AudioID id) = 0;
    virtual void setPosSample(AudioID id, int64 pos) = 0;
    virtual void setVolumeLR(AudioID id, const std::pair<double, double>& volume) = 0;
    virtual std::pair<double, double> getVolumeLR(AudioID id) = 0;
    virtual void setSpeed(AudioID id, double speed) = 0;
    virtual double getSpeed(AudioID id) = 0;
    virtual std::pair<double, double> getMinMaxSpeed(AudioID id) = 0;
    // One fade pass (audio thread); true while the thread is to keep running.
    virtual bool updateFade() = 0;
    virtual void fadeMasterVolume() = 0;
};

} // namespace hvn
