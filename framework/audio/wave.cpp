/*
 * Builds stereo sample arrays from a frame count, a duration, a generator function, a soundfont
 * note or encoded audio. Durations become frame counts through FramesOf before the array is sized.
 * The note and decoding constructors get their services from the engine instance, which they test
 * for null first, so a wave can also be made while no engine runs.
 */
#include "framework/audio/wave.hpp"

#include <cmath>
#include <limits>

#include "framework/core/engine/engine.hpp"
#include "framework/core/interfaces/audio_format.hpp"
#include "framework/core/interfaces/sound_font.hpp"
#include "framework/core/io/ireader.hpp"

namespace hvn {

Wave::Wave(size_t count, Arg::samplingRate_ rate) : Array<WaveSample>(count), m_samplingRate(rate.value) {}

Wave::Wave(const Duration& duration, Arg::samplingRate_ rate) : Wave(FramesOf(duration, rate.value), rate) {}

Wave::Wave(size_t count, const WaveSample& sample, Arg::samplingRate_ rate)
    : Array<WaveSample>(count, sample), m_samplingRate(rate.value) {}

Wave::Wave(const Duration& duration, const WaveSample& sample, Arg::samplingRate_ rate)
    : Wave(FramesOf(duration, rate.value), sample, rate) {}

Wave::Wave(const Duration& duration, const std::function<double(double)>& generator, Arg::samplingRate_ rate)
    : Wave(duration, rate) {
    const double period = 1.0 / rate.value;
    for (size_t i = 0; i < size(); ++i) {
        // Time is computed from the index, not summed step by step, so rounding errors do not pile
        // up over a long wave.
        const float v = static_cast<float>(generator(static_cast<double>(i) * period));
        (*this)[i] = {v, v};
    }
}

Wave::Wave(int32 instrument, int32 key, const Duration& duration, double velocity, Arg::samplingRate_ rate,
           double silenceThreshold)
    : Wave(duration + Duration(1.0), rate) {
    IHalvernSoundFont* soundFont = HalvernEngine::instance ? HalvernEngine::instance->getSoundFont() : nullptr;
    if (soundFont) {
        // The buffer is a second longer than the held frames passed here: 0.5 s at 44100 gives
        // 66150 frames, 22050 of them held.
        soundFont->render(*this, FramesOf(duration, rate.value), rate.value, static_cast<uint8>(instrument),
                          static_cast<uint8>(key), velocity);
    }
    trimSilentEnd(silenceThreshold);
}

Wave::Wave(const FilePath& path) {
    if (HalvernEngine::instance && HalvernEngine::instance->getAudioFormat()) {
        *this = HalvernEngine::instance->getAudioFormat()->load(path);
    }
}

Wave::Wave(IReader&& reader, AudioFormat format) {
    if (HalvernEngine::instance && HalvernEngine::instance->getAudioFormat()) {
        *this = HalvernEngine::instance->getAudioFormat()->decode(reader, format);
    }
}

Wave& Wave::operator=(const Wave& other) {
    if (this != &other) Array<WaveSample>::operator=(other);
    return *this;
}

size_t Wave::FramesOf(const Duration& duration, uint32 rate) noexcept {
    if (!(duration.count() > 0.0)) return 0;
    const double frames = rate * duration.count();
    // Converting a value beyond the integer's range (an infinite duration) is undefined: it
    // saturates, and the array then refuses a size that large.
    constexpr double limit = 18446744073709551616.0; // 2^64
    // Written as a negation so that a NaN product (rate 0 times an infinite duration) saturates
    // too instead of reaching the cast.
    if (!(frames < limit)) return std::numeric_limits<size_t>::max();
    return static_cast<size_t>(static_cast<uint64>(frames));
}

void Wave::trimSilentEnd(double threshold) {
    const size_t n = size();
    if (n < 3) return;
    // NaN compares false, so it counts as louder.
    const auto quiet = [threshold](const WaveSample& s) {
        return std::fabs(s.left) <= threshold && std::fabs(s.right) <= threshold;
    };
    size_t count = 0;
    for (size_t i = n - 1; i >= 2 && quiet((*this)[i]); --i) ++count;
    if (count < 2) return;
    // One quiet frame is kept as the closing zero: with 10 frames and 6 to 9 quiet, count is 4,
    // the size becomes 7 and frame 6 is silenced.
    resize(n - count + 1);
    shrink_to_fit();
    back() = {0.0f, 0.0f};
}

} // namespace hvn
