#pragma once
// Magnitude spectra of audio with real forward transforms of 256 to 16384 points. The
// transforms and the buffers are made once by init and shared: one transform at a time, on the
// application thread.
#include <array>
#include <memory>

#include "framework/audio/fft_spectrum.hpp"
#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/fft.hpp"

struct kiss_fftr_state;

namespace hvn {

class Wave;

struct WaveSampleS16 {
    int16 left = 0;
    int16 right = 0;
};

class CFFT final : public IHalvernFFT {
public:
    static constexpr size_t MaxLength = 16384;
    static constexpr size_t LengthCount = 7;

    CFFT();
    ~CFFT() override;

    void init() override;

    // Transforms the first N of count samples; fewer than N are padded with zeros. Returns N,
    // or 0 (and an empty result) for a length outside the seven or before init.
    uint32 fft(FFTSpectrum& result, const float* samples, size_t count, uint32 samplingRate,
               FFTSampleLength length);
    // The N frames before position, newest first, wrapping round the ring; each is
    // (left + right) / 65536. An empty ring gives zeros; a position past the end wraps.
    void fftRing16(FFTSpectrum& result, const Array<WaveSampleS16>& ring, uint32 position,
                   uint32 samplingRate, FFTSampleLength length);
    // The N frames that end two frames before position (the first N while position <= N + 1),
    // each (left + right) / 2, zero-padded past the end of the Wave.
    uint32 fftWave(FFTSpectrum& result, const Wave& wave, int32 position, FFTSampleLength length);

private:
    uint32 transform(FFTSpectrum& result, uint32 samplingRate, size_t index);

    detail::SubsystemLog m_log{U"CFFT"};
    std::array<kiss_fftr_state*, LengthCount> m_setups{};
    std::unique_ptr<float[]> m_input;
    std::unique_ptr<float[]> m_output; // N/2 + 1 complex values, real then imaginary
};

} // namespace hvn
