// Instrument notes from the soundfont: FluidSynth with Debian's General MIDI soundfont.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/audio/fft.hpp"
#include "framework/audio/sound_font.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/engine/engine_logger.hpp"
#include "framework/core/io/file_system.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/framework/core/scratch_folder.hpp"
#include "tests/support/cache_faults.hpp"
#include "tests/support/death_test_deadline.hpp"

namespace hvn {
namespace sound_font_test {

// The frequency of the strongest peak between low and high hertz: the Wave's mono mix, box-
// averaged down by 4 so that 16384 points span 1.5 s (0.67 Hz bins), then a parabola through
// the peak bin and its neighbours.
double PeakFrequency(const Wave& wave, double low, double high) {
    std::vector<float> mono;
    for (size_t i = 0; i + 4 <= wave.size(); i += 4) {
        float sum = 0;
        for (size_t k = 0; k < 4; ++k) sum += wave[i + k].left + wave[i + k].right;
        mono.push_back(sum / 8);
    }
    CFFT fft;
    fft.init();
    FFTSpectrum spectrum;
    EXPECT_EQ(fft.fft(spectrum, mono.data(), mono.size(), wave.samplingRate() / 4, FFTSampleLength::SL16K), 16384u);
    const auto& m = spectrum.magnitudes;
    size_t peak = size_t(low / spectrum.resolution);
    for (size_t k = peak; k < size_t(high / spectrum.resolution); ++k) {
        if (m[k] > m[peak]) peak = k;
    }
    const double a = std::log(m[peak - 1]), b = std::log(m[peak]), c = std::log(m[peak + 1]);
    return (double(peak) + 0.5 * (a - c) / (a - 2 * b + c)) * spectrum.resolution;
}

class SoundFontTest : public testing::Test {
protected:
    // The engine's soundfont is the system's General MIDI soundfont; the cache folder is empty.
    SoundFontTest() : m_engine(factories()) {}

    static HalvernEngine::Factories factories() {
        HalvernEngine::Factories f;
        f.createSoundFont = []() -> IHalvernSoundFont* { return new CSoundFont; };
        return f;
    }

    test::ScratchFolder m_scratch;
    HalvernEngine m_engine;
};

TEST_F(SoundFontTest, PianoMiddleCHasItsPitchAndATrimmedRelease) {
    ASSERT_TRUE(std::filesystem::exists(CSoundFont::SystemSoundFont)) << "is fluid-soundfont-gm installed?";
    const Wave note(0, 60, Duration(1.0));
    EXPECT_EQ(note.samplingRate(), 44100u);
    // One second held and at most one of release, trimmed where it falls to 0.01.
    EXPECT_GT(note.size(), 44100u);
    EXPECT_LT(note.size(), 88200u);
    EXPECT_EQ(note.back().left, 0.0f);
    EXPECT_EQ(note.back().right, 0.0f);
    EXPECT_GT(std::fabs(note[note.size() - 2].left) + std::fabs(note[note.size() - 2].right), 0.01f);
    EXPECT_NEAR(PeakFrequency(note, 200, 330), 261.63, 1.0);

    // Another rate and key: the pitch follows both (A4 at 22050 Hz).
    const Wave a4(0, 69, Duration(0.5), 0.8, Arg::samplingRate = 22050);
    EXPECT_EQ(a4.samplingRate(), 22050u);
    EXPECT_NEAR(PeakFrequency(a4, 400, 480), 440.0, 1.0);
}

TEST_F(SoundFontTest, NoVoiceLeavesTheNoteSilent) {
    // A preset index past the soundfont's list, and a velocity of 0: nothing sounds, so the
    // whole Wave trims down to the two frames trimming never looks at and one silent frame.
    for (const auto& [instrument, velocity] : {std::pair{250, 1.0}, std::pair{0, 0.0}}) {
        const Wave note(instrument, 60, Duration(0.2), velocity);
        ASSERT_EQ(note.size(), 3u) << instrument << " " << velocity;
        for (const WaveSample& s : note) EXPECT_TRUE(s.left == 0.0f && s.right == 0.0f);
    }
}

TEST(SoundFontLoadTest, WithoutASoundfontNotesAreSilentAndTheLookUpIsNotRepeated) {
    test::ScratchFolder scratch;
    CSoundFont soundFont(""); // no system soundfont: only the cache copy counts
    Wave wave(size_t{4410});
    soundFont.render(wave, 2205, 44100, 0, 60, 1.0);
    for (const WaveSample& s : wave) ASSERT_TRUE(s.left == 0.0f && s.right == 0.0f);
    EXPECT_FALSE(soundFont.init());

    // A cache copy that turns up later is not looked for again...
    const FilePath cache = EngineCacheDirectory() + U"soundfont/GMGSx.sf2";
    std::filesystem::create_directories(std::filesystem::path(cache.toUTF8()).parent_path());
    std::filesystem::create_symlink(CSoundFont::SystemSoundFont, cache.toUTF8());
    soundFont.render(wave, 2205, 44100, 0, 60, 1.0);
    for (const WaveSample& s : wave) ASSERT_TRUE(s.left == 0.0f && s.right == 0.0f);
    // ...but a new synthesiser finds and plays it.
    CSoundFont fresh("");
    fresh.render(wave, 2205, 44100, 0, 60, 1.0);
    float loudest = 0;
    for (const WaveSample& s : wave) loudest = std::max(loudest, std::fabs(s.left));
    EXPECT_GT(loudest, 0.05f);
}

// The sound font is only cached: with an engine cache that cannot be looked into, the system's
// is loaded, and the fault named once.
TEST(SoundFontLoadTest, ACacheThatCannotBeLookedIntoLeavesTheSystemSoundFont) {
    ASSERT_TRUE(std::filesystem::exists(CSoundFont::SystemSoundFont)) << "is fluid-soundfont-gm installed?";
    test::ForEachCacheFault([](const std::string& said) {
        test::LogCapture log;
        CSoundFont soundFont;
        bool loaded = false;
        EXPECT_NO_THROW(loaded = soundFont.init());
        EXPECT_TRUE(loaded);
        const std::vector<std::string> lines = log.take();
        EXPECT_EQ(test::CacheWarnings(lines, said, "the system's sound font is used"), 1)
            << ::testing::PrintToString(lines);
    });
}

// FluidSynth comes through the framework's library loader (which logs the load and takes system
// library names only), not a dlopen of its own. The library is loaded once per process, so the
// note is played in a fresh one.
TEST(SoundFontLoadTest, FluidSynthIsLoadedThroughTheFrameworksLoader) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            hvn::test::EndChildAfter("an engine playing a note with the sound font");
            {
                test::ScratchFolder scratch;
                HalvernEngine::Factories factories;
                factories.createLogger = []() -> IHalvernLogger* {
                    auto* logger = new CLogger;
                    logger->setOutputLevel(2);
                    return logger;
                };
                factories.createSoundFont = []() -> IHalvernSoundFont* { return new CSoundFont; };
                HalvernEngine engine(factories);
                const Wave note(0, 60, Duration(0.1));
            }
            std::exit(0);
        },
        testing::ExitedWithCode(0), "DLL::LoadSystemLibrary\\(library = `libfluidsynth\\.so\\.3`\\)");
}

} // namespace sound_font_test
} // namespace hvn
