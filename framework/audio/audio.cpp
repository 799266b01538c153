/*
 * Turns calls on a sound handle into calls on the engine's audio subsystem, naming the sound by
 * the ID held in m_handle. The constructors hand a Wave to the engine and wrap the ID that comes
 * back in a shared handle, and Tag::Release gives that ID back. Seconds, decibels and semitones
 * are converted here, so the engine receives sample positions, linear volumes and speed ratios.
 */
#include "framework/audio/audio.hpp"

#include <algorithm>
#include <cmath>

#include "framework/audio/wave.hpp"
#include "framework/core/api/profiler.hpp"
#include "framework/core/interfaces/audio.hpp"

namespace hvn {
namespace {

// Dereferences both the engine holder and its audio subsystem unchecked, so callers need a running
// engine.
IHalvernAudio& Engine() { return *HalvernEngine::instance->getAudio(); }

} // namespace

// Looks the subsystem up itself instead of using Engine(), because a handle may be released when
// there is no audio subsystem; the call is then skipped.
void Audio::Tag::Release(AssetID id) {
    if (IHalvernAudio* audio = HalvernEngine::instance->getAudio()) audio->release(id);
}

Audio::Audio() : m_handle(std::make_shared<AssetHandle<Tag>>()) {}

Audio::Audio(Wave&& wave) {
    // The holder is checked first, so no engine call is made before the engine exists.
    if (!HalvernEngine::instance) m_handle = std::make_shared<AssetHandle<Tag>>();
    const AudioID id = Engine().create(std::move(wave));
    m_handle = std::make_shared<AssetHandle<Tag>>(id);
    // Runs whatever ID came back, so a Wave that yields ID 0 is counted too.
    Profiler::CountAssetCreation();
}

// Copies the Wave and delegates to the moving constructor, leaving the caller's Wave intact.
Audio::Audio(const Wave& wave) : Audio(Wave(wave)) {}

Audio::Audio(std::shared_ptr<const Wave> wave) {
    if (!HalvernEngine::instance) {
        m_handle = std::make_shared<AssetHandle<Tag>>();
        return;
    }
    const AudioID id = Engine().createShared(std::move(wave));
    m_handle = std::make_shared<AssetHandle<Tag>>(id);
    Profiler::CountAssetCreation();
}

Audio::Audio(const FilePath& path) : Audio(Wave(path)) {}

Audio::~Audio() = default;

void Audio::release() { m_handle = std::make_shared<AssetHandle<Tag>>(); }

uint32 Audio::samplingRate() const { return Engine().samplingRate(id()); }
size_t Audio::samples() const { return Engine().samples(id()); }
double Audio::lengthSec() const { return static_cast<double>(samples()) / samplingRate(); }

void Audio::setLoop(bool loop) const {
    if (loop) {
        // The end is one less than the sample count: 48000 samples loop over 0 to 47999.
        Engine().setLoop(id(), true, 0, samples() - 1);
    } else {
        Engine().setLoop(id(), false, 0, 0);
    }
}

bool Audio::play(const Duration& fade) const { return Engine().play(id(), fade); }
void Audio::pause(const Duration& fade) const { Engine().pause(id(), fade); }
void Audio::stop(const Duration& fade) const { Engine().stop(id(), fade); }
void Audio::playOneShot(double volume, double pitch) const { Engine().playOneShot(id(), volume, pitch); }
void Audio::stopAllShots() const { Engine().stopAllShots(id()); }
bool Audio::isPlaying() const { return Engine().isPlaying(id()); }
bool Audio::isPaused() const { return Engine().isPaused(id()); }
int64 Audio::posSample() const { return Engine().posSample(id()); }
double Audio::posSec() const { return static_cast<double>(posSample()) / samplingRate(); }
int64 Audio::streamPosSample() const { return Engine().streamPosSample(id()); }
int64 Audio::samplesPlayed() const { return Engine().samplesPlayed(id()); }
const Wave& Audio::getWave() const { return Engine().getWave(id()); }
void Audio::setPosSample(int64 pos) const { Engine().setPosSample(id(), pos); }

void Audio::setPosSec(double seconds) const {
    // At 48000 Hz, 1.5 seconds gives 72000. The 9.2e18 limits below sit just inside the int64
    // range of about 9.22e18.
    const double frames = samplingRate() * seconds;
    // Out-of-range and NaN targets would be undefined as int64; the engine clamps the rest.
    const int64 pos = std::isnan(frames) ? 0 : frames >= 9.2e18 ? INT64_MAX : frames <= -9.2e18 ? INT64_MIN : static_cast<int64>(frames);
    Engine().setPosSample(id(), pos);
}

void Audio::setVolume(double volume) const { setVolumeLR(volume, volume); }

void Audio::setVolumeLR(double left, double right) const {
    // NaN is silence: clamping would let it through to the mix.
    const auto volume = [](double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); };
    Engine().setVolumeLR(id(), {volume(left), volume(right)});
}

void Audio::setVolume_dB(double dB) const {
    // Amplitude decibels: 0 dB gives 1.0, -20 dB gives 0.1. Positive values exceed 1.0 and are
    // clamped by setVolumeLR.
    const double v = std::pow(10.0, dB / 20.0);
    setVolumeLR(v, v);
}

void Audio::setVolumeLR_dB(double left, double right) const {
    setVolumeLR(std::pow(10.0, left / 20.0), std::pow(10.0, right / 20.0));
}

void Audio::setSpeed(double speed) const { Engine().setSpeed(id(), speed); }
// Twelve semitones double the speed: 12 gives 2.0, -12 gives 0.5.
void Audio::setSpeedBySemitone(int32 semitones) const { setSpeed(std::pow(2.0, semitones / 12.0)); }
double Audio::getSpeed() const { return Engine().getSpeed(id()); }
double Audio::getMinSpeed() const { return Engine().getMinMaxSpeed(id()).first; }
double Audio::getMaxSpeed() const { return Engine().getMinMaxSpeed(id()).second; }

} // namespace hvn
