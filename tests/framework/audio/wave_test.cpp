// hvn::Wave: frame counts of the constructors, assignment keeping the rate, trimming a quiet end.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "framework/audio/wave.hpp"

namespace hvn {
namespace wave_test {

TEST(Wave, FrameCountsOfTheConstructors) {
    struct Case {
        const char* what;
        Wave wave;
        size_t frames;
        uint32 rate;
    };
    // Frames are duration times rate: 0.1 s at 8000 gives 800. A zero or negative duration gives
    // an empty wave, not an error, and a count such as size_t{7} is unaffected by the rate.
    const Case cases[] = {
        {"empty", Wave(), 0, 44100},
        {"half a second", Wave(Duration(0.5)), 22050, 44100},
        {"0.1 s at 8000", Wave(Duration(0.1), Arg::samplingRate = 8000), 800, 8000},
        {"zero duration", Wave(Duration(0.0)), 0, 44100},
        {"negative duration", Wave(Duration(-1.0)), 0, 44100},
        {"count", Wave(size_t{7}, Arg::samplingRate = 1000), 7, 1000},
        {"rate outside the limits is kept", Wave(size_t{1}, Arg::samplingRate = 100), 1, 100},
        {"count of a sample", Wave(size_t{3}, WaveSample{0.5f, -0.5f}), 3, 44100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.wave.size(), c.frames) << c.what;
        EXPECT_EQ(c.wave.samplingRate(), c.rate) << c.what;
    }
    EXPECT_EQ(Wave().lengthSec(), 0.0);
    EXPECT_FALSE(static_cast<bool>(Wave()));
    // 0.001 s at 4000 is 4 frames, so index 3 is the last one: the fill must reach the end with
    // the two channels kept apart.
    const Wave filled(Duration(0.001), WaveSample{0.25f, -0.75f}, Arg::samplingRate = 4000);
    ASSERT_EQ(filled.size(), 4u);
    EXPECT_EQ(filled[3].left, 0.25f);
    EXPECT_EQ(filled[3].right, -0.75f);
}

// Beyond the integer range the conversion would be undefined: it saturates (and a Wave of that
// size is refused by its array), and NaN counts as no duration.
TEST(Wave, FramesOfDurationsBeyondAnyCountSaturate) {
    constexpr size_t most = std::numeric_limits<size_t>::max();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        uint32 rate;
        size_t frames;
    };
    // A 64-bit count ends near 1.845e19, so 2e19 saturates while 1e19, exact as a double, still
    // converts. The last case comes to 2147483647.5 frames and the fraction is dropped.
    const Case cases[] = {{inf, 44100, most},         {1e300, 1, most}, {2e19, 1, most}, {1e19, 1, 10000000000000000000u},
                          {-inf, 44100, 0},           {std::nan(""), 44100, 0},          {0.5, 0xFFFFFFFFu, 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(Wave::FramesOf(Duration(c.seconds), c.rate), c.frames) << c.seconds << " s at " << c.rate;
    }
    EXPECT_THROW(Wave(Duration(inf)), std::length_error);
}

TEST(Wave, GeneratorGetsSecondsOfEachFrame) {
    // Frame i is generated from t = i / 1000, so multiplying by 1000 returns the frame's index.
    // The single double returned fills both channels.
    const Wave wave(Duration(0.004), [](double t) { return t * 1000.0; }, Arg::samplingRate = 1000);
    ASSERT_EQ(wave.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(wave[i].left, float(i));
        EXPECT_FLOAT_EQ(wave[i].right, float(i));
    }
}

TEST(Wave, CopyAssignmentKeepsTheReceiversRate) {
    Wave target(size_t{2}, Arg::samplingRate = 44100);
    const Wave source(size_t{5}, WaveSample{1.0f, 1.0f}, Arg::samplingRate = 22050);
    // The samples and their count (2 becomes 5) come from the source, but the rate stays 44100.
    // Copy construction below has no earlier rate to keep and takes 22050.
    target = source;
    EXPECT_EQ(target.size(), 5u);
    EXPECT_EQ(target.samplingRate(), 44100u);
    const Wave copy(source);
    EXPECT_EQ(copy.samplingRate(), 22050u);
}

Wave LoudThenQuiet(size_t loud, size_t quiet) {
    Wave wave(loud + quiet, WaveSample{0.5f, 0.5f});
    for (size_t i = loud; i < loud + quiet; ++i) wave[i] = {0.01f, -0.005f};
    return wave;
}

TEST(Wave, TrimSilentEndKeepsTheFirstQuietFrameSilenced) {
    // Frames 0 to 99 are loud, so frame 100 is the first quiet one: it stays, set to zero, and the
    // 9999 after it go.
    Wave wave = LoudThenQuiet(100, 10000);
    wave.trimSilentEnd(0.01);
    ASSERT_EQ(wave.size(), 101u);
    EXPECT_EQ(wave.back().left, 0.0f);
    EXPECT_EQ(wave.back().right, 0.0f);
    EXPECT_EQ(wave[99].left, 0.5f);

    struct Case {
        const char* what;
        Wave wave;
        size_t frames;
    };
    Wave nanTail = LoudThenQuiet(5, 3);
    // One NaN channel in the last of the 8 frames is enough to stop the trim, so the quiet frames
    // before it stay too.
    nanTail.back().left = std::numeric_limits<float>::quiet_NaN();
    const Case untouched[] = {
        {"loud last frame", Wave(size_t{50}, WaveSample{0.2f, 0.2f}), 50},
        {"a single quiet frame", LoudThenQuiet(5, 1), 6},
        {"fewer than three frames", Wave(size_t{2}), 2},
        {"NaN counts as loud", nanTail, 8},
    };
    for (Case c : untouched) {
        c.wave.trimSilentEnd(0.01);
        EXPECT_EQ(c.wave.size(), c.frames) << c.what;
    }
    // Frame 2 is the lowest the scan reaches, so it is the quiet frame that is kept: 3 of the 10
    // remain.
    Wave allQuiet(size_t{10});
    allQuiet.trimSilentEnd(0.01);
    EXPECT_EQ(allQuiet.size(), 3u) << "frames 0 and 1 are never looked at";
}

} // namespace wave_test
} // namespace hvn
