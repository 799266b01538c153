// The XAudio2 back-end heard through the offline output: what plays, from where, how loud, and
// how play, pause, stop, loops, seeks and one-shots change it.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "audio_test_engine.hpp"

namespace hvn {
namespace audio_engine_test {

using test::FrameOf;
using test::Numbered;

// Tests reach the back-end in two ways: through the IHalvernAudio interface, and through
// m_engine.audio().record(id) for the command, phase and fade level kept for one ID, read while
// the lock is held.
class AudioEngineTest : public testing::Test {
protected:
    IHalvernAudio& audio() { return m_engine.audio(); }
    std::vector<float> render(uint32 frames) { return m_engine.render(frames); }

    // Frame numbers heard in the left channel, -1 for silence.
    std::vector<long> heard(uint32 frames) {
        std::vector<long> numbers;
        const std::vector<float> out = render(frames);
        // Output is interleaved stereo, so index 2 * i is the left sample of frame i.
        for (uint32 i = 0; i < frames; ++i) numbers.push_back(FrameOf(out[2 * i]));
        return numbers;
    }

    AudioCommandPhase phase(AudioID id) {
        auto lock = m_engine.audio().lock();
        return m_engine.audio().record(id)->phase();
    }
    AudioCommand command(AudioID id) {
        auto lock = m_engine.audio().lock();
        return m_engine.audio().record(id)->command();
    }

    test::AudioTestEngine m_engine;
};

// The second argument is a length, not an end: Count(10, 40) gives 10 to 49.
std::vector<long> Count(long first, long count) {
    std::vector<long> numbers;
    for (long i = 0; i < count; ++i) numbers.push_back(first + i);
    return numbers;
}

TEST_F(AudioEngineTest, EmptyWaveGivesTheNullAudioChirp) {
    // An empty Wave gets no entry of its own: create answers 0, the ID of the null audio, which
    // holds 22050 frames at 44100 Hz, half a second.
    EXPECT_EQ(audio().create(Wave()), 0u);
    EXPECT_EQ(audio().samples(0), 22050u);
    EXPECT_EQ(audio().samplingRate(0), 44100u);
    const Wave& chirp = audio().getWave(0);
    // Frame 11025 is a quarter of a second in. There the sine's argument is 2 * 2 * pi * 220 *
    // 0.25 = 220 * pi, a whole number of turns, so the expected sample is 0 to within rounding.
    EXPECT_NEAR(chirp[11025].left, 0.5 * std::sin((4 * 0.25 + 1) * 2 * M_PI * 220 * 0.25), 1e-6);
    EXPECT_TRUE(audio().play(0, Duration(0)));
    double energy = 0;
    for (float v : render(4410)) energy += std::fabs(v);
    EXPECT_GT(energy, 1.0);
}

TEST_F(AudioEngineTest, NewAudioIsSilentUntilPlayedThenPlaysInOrder) {
    const AudioID id = audio().create(Numbered(44100));
    ASSERT_NE(id, 0u);
    EXPECT_EQ(id, audio().create(Numbered(10)) - 1) << "IDs count up";
    audio().updateFade();
    EXPECT_EQ(heard(441), std::vector<long>(441, -1));
    EXPECT_FALSE(audio().isPlaying(id));
    EXPECT_TRUE(audio().play(id, Duration(0)));
    EXPECT_TRUE(audio().isPlaying(id));
    EXPECT_EQ(heard(2000), Count(0, 2000));
    EXPECT_EQ(audio().samplesPlayed(id), 2000);
    EXPECT_EQ(audio().posSample(id), 2000);
    // posSample counts what was heard, streamPosSample what was handed to the voice; the second
    // runs ahead because buffers are queued before they are played.
    EXPECT_GT(audio().streamPosSample(id), 2000) << "frames are handed over ahead of hearing";
    const std::vector<float> out = render(1);
    EXPECT_FLOAT_EQ(out[1], -out[0]) << "right channel unchanged";
}

TEST_F(AudioEngineTest, NonLoopingAudioEndsResetsAndPlaysAgainFromTheStart) {
    const AudioID id = audio().create(Numbered(1000));
    audio().play(id, Duration(0));
    audio().setVolumeLR(id, {0.5, 0.5});
    audio().setSpeed(id, 1.0);
    const std::vector<float> out = render(1500);
    // Frame k carries (k + 1) / 65536, so that frame 0 differs from silence; frame 999 at half
    // volume is therefore 0.5 * 1000 / 65536.
    EXPECT_FLOAT_EQ(out[2 * 999], 0.5f * 1000 / 65536.0f) << "last frame";
    EXPECT_EQ(out[2 * 1000], 0.0f);
    EXPECT_FALSE(audio().isPlaying(id));
    EXPECT_EQ(audio().streamPosSample(id), 0);
    EXPECT_EQ(audio().getVolumeLR(id), (std::pair{1.0, 1.0})) << "the end of the stream resets the volume";
    // Nothing is rendered between this play and updateFade, after which the phase is Ended; the
    // next play is the one heard from frame 0.
    audio().play(id, Duration(0));
    audio().updateFade();
    EXPECT_EQ(phase(id), AudioCommandPhase::Ended);
    audio().play(id, Duration(0));
    EXPECT_EQ(heard(10), Count(0, 10));
}

TEST_F(AudioEngineTest, LoopPlaysTheRangeOverAndOver) {
    const AudioID id = audio().create(Numbered(100));
    audio().setLoop(id, true, 10, 50);
    EXPECT_EQ(audio().getLoop(id), (std::pair<uint64, uint64>{10, 50}));
    audio().play(id, Duration(0));
    // 130 frames are one run from 0 to the loop end, 50 frames, then two passes of 10 to 49, 40
    // frames each. The loop end is exclusive, and the frames before the loop start are heard once.
    const std::vector<long> numbers = heard(130);
    EXPECT_EQ(std::vector<long>(numbers.begin(), numbers.begin() + 50), Count(0, 50));
    EXPECT_EQ(std::vector<long>(numbers.begin() + 50, numbers.begin() + 90), Count(10, 40));
    EXPECT_EQ(std::vector<long>(numbers.begin() + 90, numbers.end()), Count(10, 40));
    const int64 pos = audio().posSample(id);
    EXPECT_GE(pos, 10);
    EXPECT_LT(pos, 50);
    audio().setLoop(id, false, 0, 0);
    EXPECT_FALSE(audio().getLoop(id).has_value());
    EXPECT_FALSE(audio().isPlaying(id)) << "changing the loop of a started voice silences it";
}

TEST_F(AudioEngineTest, DegenerateLoopRangesNeitherHangNorReadPastTheWave) {
    const AudioID one = audio().create(Numbered(1));
    audio().setLoop(one, true, 0, 0);
    audio().play(one, Duration(0));
    EXPECT_EQ(heard(3), (std::vector<long>{0, -1, -1})) << "an empty range plays the Wave once";
    const AudioID wide = audio().create(Numbered(20));
    // The loop end is cut to the Wave's 20 frames, so the repeated range is 5 to 19: 20 frames of
    // the first run, then 15 per pass.
    audio().setLoop(wide, true, 5, 1000);
    audio().play(wide, Duration(0));
    const std::vector<long> numbers = heard(40);
    EXPECT_EQ(std::vector<long>(numbers.begin(), numbers.begin() + 20), Count(0, 20));
    EXPECT_EQ(std::vector<long>(numbers.begin() + 20, numbers.begin() + 35), Count(5, 15));
}

TEST_F(AudioEngineTest, PauseKeepsThePlaceAndStopRewinds) {
    const AudioID id = audio().create(Numbered(44100));
    audio().play(id, Duration(0));
    render(441);
    audio().pause(id, Duration(0));
    EXPECT_TRUE(audio().isPaused(id));
    EXPECT_FALSE(audio().isPlaying(id));
    EXPECT_EQ(heard(441), std::vector<long>(441, -1));
    audio().pause(id, Duration(1.0));
    EXPECT_EQ(command(id), AudioCommand::Pause) << "a pause while paused is ignored";
    audio().play(id, Duration(0));
    // 441 frames were heard before the pause, and the silent 441 didn't advance the position, so
    // play resumes at frame 441.
    EXPECT_EQ(heard(5), Count(441, 5));

    audio().setVolumeLR(id, {0.25, 0.5});
    audio().stop(id, Duration(-1.0));
    EXPECT_EQ(command(id), AudioCommand::Stop) << "a negative fade is no fade";
    EXPECT_EQ(audio().getVolumeLR(id), (std::pair{1.0, 1.0})) << "stopping a started voice resets its volume";
    EXPECT_EQ(audio().streamPosSample(id), 0);
    audio().play(id, Duration(0));
    EXPECT_EQ(heard(3), Count(0, 3));
}

TEST_F(AudioEngineTest, PlayWhilePlayingChangesNothing) {
    const AudioID id = audio().create(Numbered(44100));
    audio().play(id, Duration(0));
    render(100);
    // If this call were taken as a new play, its five-second fade would turn the command into
    // PlayFadeIn.
    EXPECT_TRUE(audio().play(id, Duration(5.0)));
    EXPECT_EQ(command(id), AudioCommand::Play);
    EXPECT_EQ(heard(3), Count(100, 3));
}

TEST_F(AudioEngineTest, SetPosSampleSeeksWithinTheWave) {
    const AudioID id = audio().create(Numbered(1000));
    audio().play(id, Duration(0));
    render(50);
    audio().setPosSample(id, 700);
    EXPECT_TRUE(audio().isPlaying(id)) << "a playing audio goes on playing";
    EXPECT_EQ(heard(3), Count(700, 3));
    EXPECT_EQ(audio().posSample(id), 703);

    audio().pause(id, Duration(0));
    audio().setPosSample(id, 5000);
    EXPECT_EQ(command(id), AudioCommand::Stop) << "a paused audio ends up stopped";
    EXPECT_EQ(audio().streamPosSample(id), 999) << "past the end lands on the last frame";
    audio().setPosSample(id, -20);
    EXPECT_EQ(audio().streamPosSample(id), 0) << "before the start lands on the first frame";

    // The range 0 to 100 excludes frame 100, so a seek to 500 lands on 99, though the Wave itself
    // reaches 999.
    audio().setLoop(id, true, 0, 100);
    audio().setPosSample(id, 500);
    EXPECT_EQ(audio().streamPosSample(id), 99) << "with a loop: loop end - 1";
}

TEST_F(AudioEngineTest, SpeedIsClampedAndResamples) {
    const AudioID id = audio().create(Numbered(44100));
    audio().setSpeed(id, 0);
    // The lower bound is 1/1024; 0 is raised to it, and 3 is cut to the upper bound of 2.
    EXPECT_EQ(audio().getSpeed(id), 0.0009765625);
    audio().setSpeed(id, 3);
    EXPECT_EQ(audio().getSpeed(id), 2.0);
    EXPECT_EQ(audio().getMinMaxSpeed(id), (std::pair{0.0009765625, 2.0}));
    audio().play(id, Duration(0));
    const std::vector<long> numbers = heard(4);
    EXPECT_EQ(numbers, (std::vector<long>{0, 2, 4, 6}));
}

// NaN takes the lower bound: volume 0, the minimum speed, no fade. It never reaches the output,
// where one NaN voice would silence every other.
TEST_F(AudioEngineTest, NaNTakesTheLowerBound) {
    const double nan = std::nan("");
    const AudioID quiet = audio().create(Numbered(44100));
    const AudioID other = audio().create(Numbered(44100));
    audio().play(quiet, Duration(nan));
    EXPECT_EQ(command(quiet), AudioCommand::Play);
    audio().play(other, Duration(0));
    audio().setVolumeLR(quiet, {nan, 0.5});
    EXPECT_EQ(audio().getVolumeLR(quiet), (std::pair{0.0, 0.5}));
    audio().setVolumeLR(quiet, {0.5, nan});
    EXPECT_EQ(audio().getVolumeLR(quiet), (std::pair{0.5, 0.0}));
    audio().setSpeed(quiet, nan);
    EXPECT_EQ(audio().getSpeed(quiet), 0.0009765625);
    audio().playOneShot(quiet, nan, nan);
    // Both channels of quiet are at volume 0 before anything is rendered, so the mix holds just
    // the samples of other and its first frame reads as 0. A NaN in the mix would make the sum
    // NaN, which the loop below looks for.
    audio().setVolumeLR(quiet, {nan, nan});
    const std::vector<float> out = render(8);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_FALSE(std::isnan(out[i])) << i;
    EXPECT_EQ(FrameOf(out[0]), 0) << "the other voice is heard alone";

    audio().pause(quiet, Duration(nan));
    EXPECT_EQ(command(quiet), AudioCommand::Pause);
    audio().stop(other, Duration(nan));
    EXPECT_EQ(command(other), AudioCommand::Stop);
}

TEST_F(AudioEngineTest, OneShotsPlayTheWholeWaveAtMost31AtATime) {
    const AudioID id = audio().create(Numbered(10));
    audio().playOneShot(id, 0.5, 1.0);
    // Twelve frames cover the ten of the Wave and two of silence. out[18] is the left sample of
    // frame 9, the last one; out[20] belongs to frame 10, past the end.
    const std::vector<float> out = render(12);
    EXPECT_FLOAT_EQ(out[0], 0.5f / 65536.0f);
    EXPECT_FLOAT_EQ(out[18], 0.5f * 10 / 65536.0f);
    EXPECT_EQ(out[20], 0.0f);
    EXPECT_FALSE(audio().isPlaying(id)) << "one-shots leave the audio's own voice alone";
    // Nothing is rendered between these calls, so no shot can play out before the count is read.
    for (int i = 0; i < 31; ++i) audio().playOneShot(id, 1.0, 1.5);
    {
        auto lock = m_engine.audio().lock();
        EXPECT_EQ(m_engine.audio().record(id)->oneShotCount(), 31u);
    }
    audio().stopAllShots(id);
    auto lock = m_engine.audio().lock();
    EXPECT_EQ(m_engine.audio().record(id)->oneShotCount(), 0u);
}

TEST_F(AudioEngineTest, FadesMoveTheLevelOneWay) {
    const AudioID id = audio().create(Numbered(44100));
    // At 1000 seconds the fade hardly moves while the test runs, so the level can be checked near
    // its start without depending on the machine's speed.
    audio().play(id, Duration(1000.0));
    EXPECT_EQ(command(id), AudioCommand::PlayFadeIn);
    EXPECT_TRUE(audio().isPlaying(id));
    double level;
    {
        auto lock = m_engine.audio().lock();
        level = m_engine.audio().record(id)->fadeLevel();
    }
    EXPECT_LT(level, 0.01) << "a long fade-in starts near silence";

    // The stop takes over from the fade-in at the level reached so far; a fade-out that began at
    // full volume would break the comparison below.
    audio().stop(id, Duration(1000.0));
    EXPECT_EQ(phase(id), AudioCommandPhase::Fading);
    audio().updateFade();
    {
        auto lock = m_engine.audio().lock();
        EXPECT_LE(m_engine.audio().record(id)->fadeLevel(), level) << "the level never rises in a fade-out";
    }
    EXPECT_TRUE(audio().isPlaying(id)) << "still fading";

    // One microsecond of fade is over after the 2 ms sleep, so the next updateFade finishes the
    // pause. Fades run on elapsed time: this test renders no frame at all.
    audio().pause(id, Duration(0.000001));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    audio().updateFade();
    EXPECT_EQ(phase(id), AudioCommandPhase::Done);
    EXPECT_TRUE(audio().isPaused(id));
    audio().play(id, Duration(0));
    EXPECT_TRUE(audio().isPlaying(id));
    EXPECT_EQ(audio().streamPosSample(id), 0) << "play after a pending stop-fade starts from frame 0";
}

TEST_F(AudioEngineTest, ReleaseDropsTheEntry) {
    const AudioID id = audio().create(Numbered(10));
    audio().release(id);
    EXPECT_EQ(audio().samples(id), 22050u) << "an unknown ID is the null audio";
    audio().release(0);
    EXPECT_EQ(audio().samples(0), 22050u) << "the null audio stays";
}

TEST_F(AudioEngineTest, MasterVolumeFadesOutInSteps) {
    // The call returns with the fade complete: the volume is multiplied by 0.75 until it is below
    // 0.0005. 0.75^26 is about 0.00056 and 0.75^27 about 0.00042, so it takes 27 steps.
    audio().fadeMasterVolume();
    const double after = m_engine.audio().masterVolume();
    EXPECT_LT(after, 0.0005);
    EXPECT_GT(after, 0.0005 * 0.75);
    EXPECT_DOUBLE_EQ(after, std::pow(0.75, 27));
    audio().fadeMasterVolume();
    EXPECT_EQ(m_engine.audio().masterVolume(), after);
}

TEST(AudioEngineX27, PlaysAsThe28BackEndDoes) {
    // The driver has to be chosen before the engine is constructed, since this test builds
    // CAudio_X27 itself instead of using the fixture.
    sys::xaudio2::SetOutputDriver("offline");
    CAudio_X27 audio;
    ASSERT_TRUE(audio.hasAudioDevice());
    ASSERT_TRUE(audio.init());
    EXPECT_EQ(audio.samples(0), 22050u);
    const AudioID id = audio.create(Numbered(100));
    ASSERT_EQ(id, 1u);
    audio.play(id, Duration(0));
    std::vector<float> out(20);
    ASSERT_TRUE(audio.xaudio2()->RenderOffline(out.data(), 10));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(FrameOf(out[2 * i]), i);
    audio.release(id);
}

TEST(AudioEngineWithoutOutput, OperationsAnswerNullValues) {
    sys::xaudio2::SetOutputDriver("no-such-output");
    CAudio_X28 audio;
    // The driver setting outlives the engine, so it is put back for the tests that follow. The
    // engine keeps the output it was constructed with: init still fails after this line.
    sys::xaudio2::SetOutputDriver("offline");
    EXPECT_FALSE(audio.hasAudioDevice());
    EXPECT_FALSE(audio.init()) << "no mastering voice, no null audio";
    // With init failed there is no null audio either: create falls back to ID 0, which here has no
    // frames and an empty Wave, while play and updateFade still answer true.
    EXPECT_EQ(audio.create(Numbered(10)), 0u);
    EXPECT_TRUE(audio.play(0, Duration(0)));
    EXPECT_EQ(audio.samples(0), 0u);
    EXPECT_TRUE(audio.getWave(0).empty());
    EXPECT_TRUE(audio.updateFade());
}

} // namespace audio_engine_test
} // namespace hvn
