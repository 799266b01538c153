/*
 * Computes magnitude spectra with kiss_fftr from three kinds of input: plain floats, a ring of
 * 16-bit frames and a Wave. Each entry point mixes or copies its samples into the shared input
 * buffer, fills all N places, and hands over to transform, which runs the setup for that length
 * and scales the bins. init has to run first, because it allocates the setups and both buffers;
 * without it the result is empty.
 */
#include "framework/audio/fft.hpp"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

#include "framework/audio/wave.hpp"

namespace hvn {

namespace {

constexpr size_t LengthOf(size_t index) { return size_t{256} << index; }

} // namespace

CFFT::CFFT() = default;

CFFT::~CFFT() {
    for (kiss_fftr_cfg setup : m_setups) kiss_fftr_free(setup);
}

void CFFT::init() {
    detail::LogInitStarted(U"CFFT");
    for (size_t i = 0; i < LengthCount; ++i) {
        m_setups[i] = kiss_fftr_alloc(static_cast<int>(LengthOf(i)), 0, nullptr, nullptr);
    }
    m_input = std::make_unique<float[]>(MaxLength);
    // At the longest length, 16384 / 2 + 1 complex values take 16386 floats.
    m_output = std::make_unique<float[]>(MaxLength + 2);
    detail::LogInitialized(U"CFFT");
}

uint32 CFFT::transform(FFTSpectrum& result, uint32 samplingRate, size_t index) {
    const size_t n = LengthOf(index);
    const size_t half = n / 2;
    auto* out = reinterpret_cast<kiss_fft_cpx*>(m_output.get());
    kiss_fftr(m_setups[index], m_input.get(), out);

    result.magnitudes.resize(half);
    // The sum over N points gives a sine of amplitude A, centred on a bin, a magnitude of A x N/2,
    // so dividing by N/2 brings it back to A.
    const float scale = 1.0f / static_cast<float>(half);
    // The zero-frequency and half-rate terms are both real and share bin 0.
    result.magnitudes[0] = std::hypot(out[0].r, out[half].r) * scale;
    for (size_t k = 1; k < half; ++k) result.magnitudes[k] = std::hypot(out[k].r, out[k].i) * scale;
    result.samplingRate = samplingRate;
    result.resolution = static_cast<double>(samplingRate) / static_cast<double>(n);
    return static_cast<uint32>(n);
}

uint32 CFFT::fft(FFTSpectrum& result, const float* samples, size_t count, uint32 samplingRate,
                 FFTSampleLength length) {
    const size_t index = static_cast<size_t>(length);
    if (index >= LengthCount || !m_input) {
        result = {};
        return 0;
    }
    const size_t n = LengthOf(index);
    const size_t used = samples ? std::min(count, n) : 0;
    std::copy_n(samples, used, m_input.get());
    // The buffer still holds the previous transform's samples, so the rest must be cleared.
    std::fill(m_input.get() + used, m_input.get() + n, 0.0f);
    return transform(result, samplingRate, index);
}

void CFFT::fftRing16(FFTSpectrum& result, const Array<WaveSampleS16>& ring, uint32 position,
                     uint32 samplingRate, FFTSampleLength length) {
    const size_t index = static_cast<size_t>(length);
    if (index >= LengthCount || !m_input) {
        result = {};
        return;
    }
    const size_t n = LengthOf(index);
    if (ring.empty()) {
        std::fill(m_input.get(), m_input.get() + n, 0.0f);
    } else {
        // With 1000 frames, position 1000 stays 1000 and reading starts at frame 999; position 0
        // wraps to 999 too. A ring shorter than N is read round more than once. Reading backwards
        // in time changes the phases of real input, not its magnitudes.
        size_t pos = position % (ring.size() + 1);
        for (size_t j = 0; j < n; ++j) {
            if (pos == 0) pos = ring.size();
            --pos;
            m_input[j] = static_cast<float>(int32{ring[pos].left} + ring[pos].right) * (1.0f / 65536.0f);
        }
    }
    transform(result, samplingRate, index);
}

uint32 CFFT::fftWave(FFTSpectrum& result, const Wave& wave, int32 position, FFTSampleLength length) {
    const size_t index = static_cast<size_t>(length);
    if (index >= LengthCount || !m_input) {
        result = {};
        return 0;
    }
    const int64 n = static_cast<int64>(LengthOf(index));
    // Position 5000 with N = 1024 gives frames 3975 to 4998. A start past the end of the Wave
    // copies nothing and leaves N zeros.
    const int64 start = std::max<int64>(int64{position} - n - 1, 0);
    const int64 end = std::min<int64>(static_cast<int64>(wave.size()), start + n);
    int64 j = 0;
    for (int64 i = start; i < end; ++i, ++j) m_input[j] = (wave[i].left + wave[i].right) * 0.5f;
    std::fill(m_input.get() + j, m_input.get() + n, 0.0f);
    return transform(result, wave.samplingRate(), index);
}

} // namespace hvn
