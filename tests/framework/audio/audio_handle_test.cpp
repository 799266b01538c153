// hvn::Audio: the handle's own arithmetic (volumes, speeds, seconds), sharing and release, and
// the silent back-end's answers.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_engine.hpp"
#include "framework/audio/audio.hpp"
#include "framework/audio/audio_null.hpp"
#include "tests/support/death_test_deadline.hpp"

namespace hvn {
namespace audio_handle_test {

using test::Numbered;

// Sets volumes, speeds, positions and loops through Audio handles and compares the outcome with
// what the back-end holds under the same ID, or with the frames it renders. An Audio takes no
// engine as an argument, so one must exist before the first handle is made. The fixture sets up a
// new one for each test; the two tests outside it run on the null back-end and with no engine at
// all.
class AudioHandleTest : public testing::Test {
protected:
    test::AudioTestEngine m_engine;
};

TEST_F(AudioHandleTest, VolumesAreClampedAndDecibelsConverted) {
    const Audio audio(Numbered(100));
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*apply)(const Audio&);
        double left, right;
    };
    // Decibels become a factor of 10^(dB/20): -6 gives 10^-0.3 and -20 gives 0.1. The clamp comes
    // after the conversion, so +6 dB, about 1.995, ends as 1.0.
    const Case cases[] = {
        {"clamped", [](const Audio& a) { a.setVolumeLR(-1, 2); }, 0.0, 1.0},
        {"0 dB", [](const Audio& a) { a.setVolume_dB(0); }, 1.0, 1.0},
        {"-6 dB", [](const Audio& a) { a.setVolume_dB(-6); }, std::pow(10.0, -0.3), std::pow(10.0, -0.3)},
        {"per channel dB", [](const Audio& a) { a.setVolumeLR_dB(-20, 6); }, 0.1, 1.0},
        {"one volume", [](const Audio& a) { a.setVolume(0.25); }, 0.25, 0.25},
        // NaN is silence, on either side alone.
        {"NaN left", [](const Audio& a) { a.setVolumeLR(std::nan(""), 0.5); }, 0.0, 0.5},
        {"NaN right", [](const Audio& a) { a.setVolumeLR(0.5, std::nan("")); }, 0.5, 0.0},
        {"NaN volume", [](const Audio& a) { a.setVolume(std::nan("")); }, 0.0, 0.0},
        {"NaN dB", [](const Audio& a) { a.setVolumeLR_dB(std::nan(""), 0); }, 0.0, 1.0},
    };
    // All cases share one handle; each sets both channels, so none depends on the one before it.
    for (const Case& c : cases) {
        c.apply(audio);
        const auto [left, right] = m_engine.audio().getVolumeLR(audio.id());
        EXPECT_NEAR(left, c.left, 1e-12) << c.what;
        EXPECT_NEAR(right, c.right, 1e-12) << c.what;
    }
    audio.setVolume_dB(-6);
    EXPECT_NEAR(m_engine.audio().getVolumeLR(audio.id()).first, 0.501, 0.001);
}

TEST_F(AudioHandleTest, SemitonesSecondsAndLoop) {
    const Audio audio(Numbered(88200));
    EXPECT_EQ(audio.samples(), 88200u);
    EXPECT_EQ(audio.lengthSec(), 2.0);
    // A semitone is a factor of 2^(1/12), so 12 gives 2.0 and -12 gives 0.5. 13 would give about
    // 2.12 and is held at the maximum, 2.0.
    audio.setSpeedBySemitone(12);
    EXPECT_EQ(audio.getSpeed(), 2.0);
    audio.setSpeedBySemitone(-12);
    EXPECT_EQ(audio.getSpeed(), 0.5);
    audio.setSpeedBySemitone(13);
    EXPECT_EQ(audio.getSpeed(), 2.0);
    EXPECT_EQ(audio.getMinSpeed(), 0.0009765625);
    EXPECT_EQ(audio.getMaxSpeed(), 2.0);
    // NaN ends at the minimum speed, 1/1024, and does not reach the back-end as NaN.
    audio.setSpeed(std::nan(""));
    EXPECT_EQ(audio.getSpeed(), 0.0009765625);

    audio.setPosSec(1.5);
    // 1.5 s at 44100 Hz is frame 66150.
    EXPECT_EQ(audio.streamPosSample(), 66150);
    EXPECT_EQ(audio.posSec(), 1.5);

    audio.setLoop(true);
    // Both ends of a loop are inclusive, so the whole sound of 88200 frames is 0 to 88199.
    EXPECT_EQ(m_engine.audio().getLoop(audio.id()), (std::pair<uint64, uint64>{0, 88199}));
    audio.setLoop(false);
    EXPECT_FALSE(m_engine.audio().getLoop(audio.id()).has_value());
}

TEST_F(AudioHandleTest, CopiesShareOneEntryUntilTheLastGoes) {
    // The length differs from the null audio's 22050 frames, so the last check can tell a released
    // entry from a living one.
    Audio first(Numbered(44100));
    const AudioID id = first.id();
    ASSERT_NE(id, 0u);
    Audio second = first;
    EXPECT_TRUE(second == first);
    second.play();
    first.release();
    EXPECT_TRUE(first.isEmpty());
    EXPECT_TRUE(second.isPlaying()) << "the other copy keeps playing";
    // Assigning over the last copy releases the entry, just as release() gave up the first copy's
    // share.
    second = Audio();
    EXPECT_EQ(m_engine.audio().samples(id), 22050u) << "released: the ID now answers as the null audio";
}

TEST_F(AudioHandleTest, EffectTriggerSequenceRestartsAtFullVolume) {
    // The game's sound effects: stop, set loop, volume 0, play, volume.
    const Audio effect(Numbered(44100));
    // The second round starts with the sound already 441 frames in, so it passes only if stop()
    // and play() go back to frame 0.
    for (int round = 0; round < 2; ++round) {
        effect.stop();
        effect.setLoop(false);
        effect.setVolume(0);
        EXPECT_TRUE(effect.play());
        effect.setVolume(0.5);
        const std::vector<float> out = m_engine.render(441);
        // Frame 0 is already at 0.5, with no ramp up from the volume of 0 set before play().
        EXPECT_FLOAT_EQ(out[0], 0.5f / 65536.0f) << "round " << round;
        // The output is interleaved, so index 2 * 440 is the left sample of frame 440, whose value
        // is 441 / 65536 before the volume.
        EXPECT_FLOAT_EQ(out[2 * 440], 0.5f * 441 / 65536.0f) << "round " << round;
    }
}

TEST_F(AudioHandleTest, UndecodableSourcesGiveTheNullAudio) {
    EXPECT_TRUE(Audio(Wave()).isEmpty());
    EXPECT_TRUE(Audio(FilePath(U"/no/such/file.wav")).isEmpty());
    EXPECT_FALSE(static_cast<bool>(Audio()));
    // The null audio has a length of its own, so a count above zero does not prove that a sound
    // was loaded; isEmpty() tells that.
    EXPECT_EQ(Audio().samples(), 22050u);
}

TEST(AudioHandleNullBackend, AnswersNullValues) {
    HalvernEngine::Factories factories;
    factories.createAudio = []() -> IHalvernAudio* { return new CAudio_Null; };
    HalvernEngine engine(factories);
    EXPECT_TRUE(engine.getAudio()->init());
    const Audio audio(Numbered(10));
    EXPECT_TRUE(audio.isEmpty());
    // play() reports success even though nothing will sound, so callers need no special case for a
    // machine on this back-end.
    EXPECT_TRUE(audio.play());
    EXPECT_FALSE(audio.isPlaying());
    EXPECT_EQ(audio.getSpeed(), 1.0);
    EXPECT_EQ(audio.getMinSpeed(), 1.0);
    EXPECT_EQ(audio.getMaxSpeed(), 1.0);
    EXPECT_TRUE(audio.getWave().empty());
    EXPECT_EQ(audio.getWave().samplingRate(), 44100u);
    // NaN compares unequal even to itself, so the check needs isnan().
    EXPECT_TRUE(std::isnan(audio.lengthSec()));
    EXPECT_TRUE(std::isnan(audio.posSec()));
}

TEST(AudioHandleDeathTest, MadeBeforeTheEngineEndsTheProcess) {
    // This style runs the test program afresh for the child instead of carrying on from a fork,
    // which matters in a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Passes only if the child exits with code 255 and its stderr matches the message.
    // EndChildAfter comes first because nothing after the constructor is expected to run.
    EXPECT_EXIT(
        {
            hvn::test::EndChildAfter("an Audio made before the engine");
            Audio audio;
        },
        testing::ExitedWithCode(255), "`Audio` must be initialized after engine setup.");
}

} // namespace audio_handle_test
} // namespace hvn
