#pragma once
// hvn::Audio: the shared handle of one playable sound in the engine's audio table. Copies share
// the entry; the last copy releases it. ID 0 is the null audio (a short chirp; silence on the
// silent back-end). Use on the application thread.
#include <memory>
#include <utility>

#include "framework/core/base/types.hpp"
#include "framework/core/engine/asset_handle.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

class Wave;

class Audio {
public:
    struct Tag {
        static constexpr const char32_t* NotInitializedMessage = U"`Audio` must be initialized after engine setup.";
        static void Release(AssetID id);
    };

    // The null audio.
    Audio();
    // The engine takes the Wave; ID 0 when it is empty or cannot be played.
    explicit Audio(Wave&& wave);
    explicit Audio(const Wave& wave);
    // Shares the Wave's frames (several audios may play one Wave, each with its own state).
    explicit Audio(std::shared_ptr<const Wave> wave);
    // Decoded through the audio-format registry; ID 0 when it cannot be.
    explicit Audio(const FilePath& path);
    Audio(const Audio&) = default;
    Audio& operator=(const Audio&) = default;
    virtual ~Audio();

    // Drops this copy's share; the handle becomes the null audio.
    void release();

    bool isEmpty() const noexcept { return id() == 0; }
    explicit operator bool() const noexcept { return id() != 0; }
    AssetID id() const noexcept { return m_handle->id(); }
    bool operator==(const Audio& other) const noexcept { return id() == other.id(); }

    uint32 samplingRate() const;
    size_t samples() const;
    // samples / samplingRate (NaN on the silent back-end, which reports 0 / 0).
    double lengthSec() const;
    // Loops the whole Wave but its last frame.
    void setLoop(bool loop) const;
    bool play(const Duration& fade = Duration(0.0)) const;
    void pause(const Duration& fade = Duration(0.0)) const;
    void stop(const Duration& fade = Duration(0.0)) const;
    void playOneShot(double volume = 1.0, double pitch = 1.0) const;
    void stopAllShots() const;
    bool isPlaying() const;
    bool isPaused() const;
    int64 posSample() const;
    double posSec() const;
    int64 streamPosSample() const;
    int64 samplesPlayed() const;
    const Wave& getWave() const;
    void setPosSample(int64 pos) const;
    void setPosSec(double seconds) const;
    void setVolume(double volume) const;
    // Each clamped to 0..1.
    void setVolumeLR(double left, double right) const;
    void setVolume_dB(double dB) const;
    void setVolumeLR_dB(double left, double right) const;
    // Clamped by the engine to [1/1024, 2].
    void setSpeed(double speed) const;
    void setSpeedBySemitone(int32 semitones) const;
    double getSpeed() const;
    double getMinSpeed() const;
    double getMaxSpeed() const;

private:
    std::shared_ptr<AssetHandle<Tag>> m_handle;
};

} // namespace hvn
