#pragma once
// hvn::Wave: in-memory audio, stereo float frames at one sampling rate. A plain value: copies
// copy the samples. The frames are handed to the audio engine unchanged, so their layout is
// the engine's voice format (2-channel IEEE float).
#include <functional>

#include "framework/core/base/array.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/io/file_path.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

class IReader;
enum class AudioFormat : uint32;

struct WaveSample {
    float left = 0.0f;
    float right = 0.0f;
};
static_assert(sizeof(WaveSample) == 8);

namespace Arg {
// The named sampling-rate parameter of the Wave constructors.
struct samplingRate_ {
    uint32 value;
};
inline constexpr struct {
    samplingRate_ operator=(uint32 rate) const { return {rate}; }
} samplingRate{};
} // namespace Arg

class Wave : public Array<WaveSample> {
public:
    static constexpr uint32 MinSamplingRate = 4000;
    static constexpr uint32 DefaultSamplingRate = 44100;
    static constexpr uint32 MaxSamplingRate = 192000;

    Wave() = default;
    Wave(const Wave&) = default;
    Wave(Wave&&) noexcept = default;
    // Silent frames. No rate is checked against the limits above.
    explicit Wave(size_t count, Arg::samplingRate_ rate = {DefaultSamplingRate});
    explicit Wave(const Duration& duration, Arg::samplingRate_ rate = {DefaultSamplingRate});
    Wave(size_t count, const WaveSample& sample, Arg::samplingRate_ rate = {DefaultSamplingRate});
    Wave(const Duration& duration, const WaveSample& sample, Arg::samplingRate_ rate = {DefaultSamplingRate});
    // Frame i holds generator(i / rate seconds) in both channels.
    Wave(const Duration& duration, const std::function<double(double)>& generator,
         Arg::samplingRate_ rate = {DefaultSamplingRate});
    // One note of a General MIDI instrument from the engine's soundfont: duration + 1 s of
    // frames (the key is held for the duration, then released), with the quiet end trimmed at
    // silenceThreshold. Silent when no soundfont can be loaded; empty when duration + 1 s is not
    // above 0.
    Wave(int32 instrument, int32 key, const Duration& duration, double velocity = 1.0,
         Arg::samplingRate_ rate = {DefaultSamplingRate}, double silenceThreshold = 0.01);
    // Decoded by the engine's audio-format registry; empty when it cannot be (or no engine runs).
    explicit Wave(const FilePath& path);
    // Unspecified (0, the default) detects the format from the header.
    explicit Wave(IReader&& reader, AudioFormat format = AudioFormat{});

    // Copies the other Wave's frames; this Wave keeps its own sampling rate.
    Wave& operator=(const Wave& other);
    void assign(const Wave& other) { *this = other; }
    // Takes the frames and the rate.
    Wave& operator=(Wave&& other) noexcept = default;

    uint32 samplingRate() const noexcept { return m_samplingRate; }
    void setSamplingRate(uint32 rate) noexcept { m_samplingRate = rate; }
    size_t samples() const noexcept { return size(); }
    size_t lengthSample() const noexcept { return size(); }
    double lengthSec() const noexcept { return static_cast<double>(size()) / m_samplingRate; }
    explicit operator bool() const noexcept { return !empty(); }

    // Removes a quiet tail: the run of frames at the end (never frames 0 and 1) whose both
    // channels are at most threshold in magnitude, all but its first frame, which becomes
    // silent. Nothing happens for fewer than 3 frames or a run shorter than 2.
    void trimSilentEnd(double threshold);

    // Frames of a duration at a rate: rate x seconds toward zero; 0 unless the duration is above 0;
    // the largest size_t when that is beyond 2^64 (an infinite duration).
    static size_t FramesOf(const Duration& duration, uint32 rate) noexcept;

private:
    uint32 m_samplingRate = DefaultSamplingRate;
};

} // namespace hvn
