// CFFT: bin placement and scale of the spectrum, and the three ways of filling the input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "framework/audio/fft.hpp"
#include "framework/audio/wave.hpp"

namespace hvn {
namespace fft_test {

// Gives CFFT signals whose spectrum is known in advance, as plain floats, as a Wave and as a ring
// of 16-bit frames, and checks the height of the peak and what spills into other bins. SetUp calls
// init() before every test, ahead of any transform. The transform object and the result are kept
// between calls within a test, so input left over from an earlier call would show in a later one.
class FFTTest : public ::testing::Test {
protected:
    void SetUp() override { m_fft.init(); }

    // Exactly `bin` whole cycles fit in n samples, so the signal joins up with itself and its
    // energy stays in one bin. The product starts from a double, so bin * i is never computed in
    // integers.
    static std::vector<float> Sine(size_t n, size_t bin) {
        std::vector<float> samples(n);
        for (size_t i = 0; i < n; ++i) samples[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * bin * i / n));
        return samples;
    }
    // The first of equal maxima wins, and an empty spectrum gives 0.
    static size_t PeakBin(const FFTSpectrum& s) {
        return static_cast<size_t>(std::max_element(s.magnitudes.begin(), s.magnitudes.end()) - s.magnitudes.begin());
    }
    // The largest magnitude apart from the given bin, which measures leakage; 0 if there is no
    // other bin.
    static float MaxOutside(const FFTSpectrum& s, size_t bin) {
        float most = 0.0f;
        for (size_t k = 0; k < s.magnitudes.size(); ++k) {
            if (k != bin) most = std::max(most, s.magnitudes[k]);
        }
        return most;
    }

    CFFT m_fft;
    FFTSpectrum m_result;
};

TEST_F(FFTTest, FullScaleSineLandsInItsBin) {
    struct Case {
        FFTSampleLength length;
        size_t bin;
    };
    // The bins include both edges: 1 is the first above the constant, and 8191 is the last of the
    // 8192 that 16384 samples give.
    for (const Case c : {Case{FFTSampleLength::SL256, 1}, Case{FFTSampleLength::SL1K, 100},
                         Case{FFTSampleLength::SL16K, 8191}}) {
        // Relies on the enumerators counting up from 0 in doublings: SL1K is 2, and 256 << 2 is
        // 1024.
        const size_t n = size_t{256} << static_cast<int>(c.length);
        const std::vector<float> samples = Sine(n, c.bin);
        ASSERT_EQ(m_fft.fft(m_result, samples.data(), n, 44100, c.length), n);
        ASSERT_EQ(m_result.magnitudes.size(), n / 2);
        EXPECT_EQ(PeakBin(m_result), c.bin);
        // The sum over a full-scale sine is n / 2, so a height of 1 means that magnitudes are
        // scaled by 2 / n.
        EXPECT_NEAR(m_result.magnitudes[c.bin], 1.0f, 1e-3f);
        EXPECT_LT(MaxOutside(m_result, c.bin), 1e-3f);
    }
}

TEST_F(FFTTest, ConstantGoesToBinZeroDoubled) {
    const std::vector<float> samples(4096, -0.25f);
    EXPECT_EQ(m_fft.fft(m_result, samples.data(), samples.size(), 44100, FFTSampleLength::SL4K), 4096u);
    // The sum is 4096 * 0.25 = 1024, and times 2 / 4096 that is 0.5. The sign is lost in the
    // magnitude.
    EXPECT_NEAR(m_result.magnitudes[0], 0.5f, 1e-5f);
    EXPECT_LT(MaxOutside(m_result, 0), 1e-5f);
    EXPECT_EQ(m_result.samplingRate, 44100u);
    EXPECT_NEAR(m_result.resolution, 44100.0 / 4096.0, 1e-9);

    // Fewer samples than the length: the rest is zeros, not the previous call's input.
    EXPECT_EQ(m_fft.fft(m_result, samples.data(), 0, 44100, FFTSampleLength::SL4K), 4096u);
    EXPECT_EQ(*std::max_element(m_result.magnitudes.begin(), m_result.magnitudes.end()), 0.0f);
}

TEST_F(FFTTest, LengthOutsideTheSevenIsRefused) {
    const std::vector<float> samples(256, 1.0f);
    // SL16K is 6, so 7 is the first value past the end.
    EXPECT_EQ(m_fft.fft(m_result, samples.data(), 256, 44100, static_cast<FFTSampleLength>(7)), 0u);
    EXPECT_TRUE(m_result.magnitudes.empty());
}

TEST_F(FFTTest, WaveWindowEndsTwoFramesBeforeThePosition) {
    Wave wave(1000, Arg::samplingRate = 8000);
    const std::vector<float> sine = Sine(256, 4);
    for (size_t i = 0; i < 256; ++i) wave[i] = {sine[i], sine[i]};

    // Counted back from 0 the window would begin before the wave, yet the sine in frames 0 to 255
    // comes out whole: the start is held at frame 0.
    EXPECT_EQ(m_fft.fftWave(m_result, wave, 0, FFTSampleLength::SL256), 256u);
    EXPECT_EQ(m_result.samplingRate, 8000u);
    EXPECT_NEAR(m_result.magnitudes[4], 1.0f, 1e-3f);

    // A run of 256 ones: whole inside the window at 257, one frame short at 258.
    for (size_t i = 0; i < 256; ++i) wave[i] = {1.0f, 1.0f};
    m_fft.fftWave(m_result, wave, 257, FFTSampleLength::SL256); // frames 0..255
    EXPECT_NEAR(m_result.magnitudes[0], 2.0f, 1e-5f);
    m_fft.fftWave(m_result, wave, 258, FFTSampleLength::SL256); // frames 1..256
    // With 255 ones and one silent frame, bin 0 is 2 * 255 / 256, about 1.992, which the limit of
    // 1.995 separates from a full 2.0.
    EXPECT_LT(m_result.magnitudes[0], 1.995f);

    // The window lies wholly past the 1000 frames, and missing frames count as zeros.
    m_fft.fftWave(m_result, wave, 5000, FFTSampleLength::SL256);
    EXPECT_EQ(*std::max_element(m_result.magnitudes.begin(), m_result.magnitudes.end()), 0.0f);
}

TEST_F(FFTTest, RingRunsBackFromThePosition) {
    Array<WaveSampleS16> ring(256);
    const std::vector<float> sine = Sine(256, 8);
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto v = static_cast<int16>(std::lround(sine[i] * 32767.0f));
        ring[i] = {v, v};
    }
    // Nothing lies before position 0, so the read goes on from the ring's end. The eight whole
    // cycles join up there, which keeps the peak in a single bin.
    m_fft.fftRing16(m_result, ring, 0, 48000, FFTSampleLength::SL256);
    EXPECT_EQ(PeakBin(m_result), 8u);
    EXPECT_NEAR(m_result.magnitudes[8], 1.0f, 1e-3f);
    // A copy, because the next call overwrites m_result.
    const Array<float> fromZero = m_result.magnitudes;
    m_fft.fftRing16(m_result, ring, 256, 48000, FFTSampleLength::SL256); // same as 0: the last frame first
    EXPECT_EQ(m_result.magnitudes, fromZero);

    // An empty ring has no length to wrap by; it is treated as silence.
    m_fft.fftRing16(m_result, Array<WaveSampleS16>(), 3, 48000, FFTSampleLength::SL256);
    EXPECT_EQ(*std::max_element(m_result.magnitudes.begin(), m_result.magnitudes.end()), 0.0f);
}

} // namespace fft_test
} // namespace hvn
