// Speech synthesised offline and played through the engine's audio on the offline output.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/text/unicode.hpp"
#include "framework/platform/text_to_speech.hpp"
#include "tests/framework/audio/audio_test_engine.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn {
namespace text_to_speech_test {

// Index of the first frame louder than -40 dB; the size when none is.
size_t FirstVoiced(const Wave& wave) {
    // Only the left channel is compared, and 0.01 of full scale is 20 * log10(0.01) = -40 dB. The
    // bound is tested before the frame is read, so an empty wave gives 0, which is also its size.
    size_t i = 0;
    while (i < wave.size() && std::abs(wave[i].left) < 0.01f) ++i;
    return i;
}

TEST(TextToSpeechSettings, VolumeAndSpeedAreClampedAndMappedByTruncation) {
    CTextToSpeech speech;
    speech.setVolume(1.7);
    speech.setSpeed(-3.0);
    EXPECT_EQ(speech.getVolume(), 1.0);
    EXPECT_EQ(speech.getSpeed(), 0.0);
    // NaN fails every ordered comparison, so it can slip through a clamp written with them. The
    // settings still hold 1.0 and 0.0 from the calls above, and must hold them afterwards.
    speech.setVolume(NAN);
    speech.setSpeed(NAN);
    EXPECT_EQ(speech.getVolume(), 1.0);
    EXPECT_EQ(speech.getSpeed(), 0.0);

    // The table fits (speed - 1) * 8 cut towards zero, with speed first held to [0, 2]. 1.49 gives
    // 3.92 and so 3; 0.9 gives -0.8 and so 0, where rounding down would give -1; -5.0 counts as
    // 0.0 and gives -8.
    const struct {
        double speed;
        int32 rate;
    } rates[] = {{1.0, 0}, {1.5, 4}, {1.49, 3}, {0.0, -8}, {2.0, 8}, {0.9, 0}, {-5.0, -8}, {9.0, 8}};
    for (const auto& c : rates) EXPECT_EQ(CTextToSpeech::RateOf(c.speed), c.rate) << c.speed;
    // 0.505 makes 50.5 percent and loses its fraction, giving 50. The last two rows lie outside
    // [0, 1] and land on its ends.
    const struct {
        double volume;
        int32 percent;
    } volumes[] = {{1.0, 100}, {0.505, 50}, {0.0, 0}, {-1.0, 0}, {3.0, 100}};
    for (const auto& c : volumes) EXPECT_EQ(CTextToSpeech::PercentOf(c.volume), c.percent) << c.volume;
}

TEST(TextToSpeechVoices, WithoutVoiceDataNothingIsAvailable) {
    const std::filesystem::path empty = std::filesystem::current_path() / "no-voices";
    // create_directory reports an existing directory by returning false rather than by throwing,
    // so a directory left by an earlier run does no harm.
    std::filesystem::create_directory(empty);
    CTextToSpeech speech(empty.string());
    speech.init();
    EXPECT_FALSE(speech.isAvailable());
    EXPECT_FALSE(speech.hasLanguage(LanguageCode::Unspecified));
    EXPECT_FALSE(speech.hasLanguage(LanguageCode::EnglishUS));
    EXPECT_TRUE(speech.render(U"hello", LanguageCode::Unspecified).empty());
    EXPECT_FALSE(speech.speak(U"hello", LanguageCode::Unspecified));
    EXPECT_FALSE(speech.isSpeaking());
    // Settings are kept even when no synthesiser could be started.
    speech.setVolume(0.5);
    EXPECT_EQ(speech.getVolume(), 0.5);
}

TEST(TextToSpeechVoices, StartingTheSynthesiserLeavesTheProcessLocaleAlone) {
    // A null locale argument only queries. The result is copied into a string because a later
    // setlocale call may overwrite the buffer it points to.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    CTextToSpeech speech;
    speech.init();
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

class TextToSpeech : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body. The fixtures derived from this one
    // inherit the step, so their tests need the voice data too, even those that bring their own
    // synthesiser.
    void SetUp() override {
        m_speech.init();
        ASSERT_TRUE(m_speech.isAvailable()) << "no espeak-ng voice data (Debian package espeak-ng-data)";
    }

    CTextToSpeech m_speech;
};

TEST_F(TextToSpeech, RendersLongerSpeechForLongerTextStartingSoon) {
    const Wave shortText = m_speech.render(U"Hello.", LanguageCode::Unspecified);
    const Wave longText = m_speech.render(U"Hello. This sentence is a good deal longer than the first one.", LanguageCode::EnglishUS);
    ASSERT_FALSE(shortText.empty());
    EXPECT_GT(longText.size(), shortText.size() * 3);
    for (const Wave* wave : {&shortText, &longText}) {
        // The limit is a fifth of a second in frames, 4410 at a rate of 22050 Hz for example. A
        // longer wave with no voice in it fails as well, since FirstVoiced then returns its size.
        EXPECT_LT(FirstVoiced(*wave), static_cast<size_t>(wave->samplingRate() * 0.2)) << wave->size();
    }

    // Faster speech is shorter; quieter speech is quieter.
    m_speech.setSpeed(2.0);
    const Wave fast = m_speech.render(U"Hello. This sentence is a good deal longer than the first one.", LanguageCode::EnglishUS);
    // Multiplying before dividing keeps the integer arithmetic from losing the fraction of 3 / 4,
    // which alone would be 0.
    EXPECT_LT(fast.size(), longText.size() * 3 / 4);
    // Speed goes back to normal so that the last render differs from the first in volume alone.
    m_speech.setSpeed(1.0);
    m_speech.setVolume(0.0);
    const Wave silent = m_speech.render(U"Hello.", LanguageCode::Unspecified);
    EXPECT_EQ(FirstVoiced(silent), silent.size());
}

TEST_F(TextToSpeech, MarkupIsSpokenAsWritten) {
    // As markup these would be one empty element and a three-second pause: as text, words.
    const Wave tags = m_speech.render(U"<p></p>", LanguageCode::Unspecified);
    EXPECT_LT(FirstVoiced(tags), tags.size());
    const Wave pause = m_speech.render(U"<break time=\"3s\"/>", LanguageCode::Unspecified);
    // A pause that was obeyed would push the first voiced frame to about three seconds, far past
    // this limit.
    EXPECT_LT(FirstVoiced(pause), static_cast<size_t>(pause.samplingRate() * 0.2));
}

TEST_F(TextToSpeech, LanguagesAreFoundByTheirVoices) {
    EXPECT_TRUE(m_speech.hasLanguage(LanguageCode::Unspecified));
    EXPECT_TRUE(m_speech.hasLanguage(LanguageCode::EnglishUS));
    EXPECT_TRUE(m_speech.hasLanguage(LanguageCode::Japanese));
    EXPECT_FALSE(m_speech.hasLanguage(static_cast<LanguageCode>(0x9999)));
    // A language without a voice speaks with the default one.
    EXPECT_FALSE(m_speech.render(U"hello", static_cast<LanguageCode>(0x9999)).empty());
    m_speech.setDefaultLanguage(LanguageCode::Japanese);
    EXPECT_EQ(m_speech.getDefaultLanguage(), LanguageCode::Japanese);
    EXPECT_FALSE(m_speech.render(U"こんにちは", LanguageCode::Unspecified).empty());
}

TEST_F(TextToSpeech, ASynthesisAskedToStopGivesNothing) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(sys::speech::Synthesize("Hello there.", {}, stop.get_token()));
    // The same text without a stop token succeeds, so the empty result above comes from the stop
    // request and not from the text.
    EXPECT_TRUE(sys::speech::Synthesize("Hello there.", {}));
}

class SpokenAloud : public TextToSpeech {
protected:
    SpokenAloud() : m_savedDriver(sys::xaudio2::OutputDriver()) {}
    ~SpokenAloud() override { sys::xaudio2::SetOutputDriver(m_savedDriver.c_str()); }

    // Whether anything was heard in the next frames at the output's 44100 Hz.
    bool heard(uint32 frames) {
        // The whole stretch is rendered before the first sample is looked at, so the output
        // advances by the same number of frames whether or not the loop returns early.
        for (float sample : m_engine.render(frames)) {
            if (std::abs(sample) > 0.01f) return true;
        }
        return false;
    }

    // The frame steps until the worker's utterance plays.
    static void synthesised(CTextToSpeech& speech) {
        // The step has to call update, because a finished utterance starts playing from the frame
        // step and not from the worker. Yielding first gives the worker a chance to run.
        test::StepUntil([&] { return !speech.isSynthesizing(); },
                        [&] {
                            std::this_thread::yield();
                            speech.update();
                        },
                        "the worker's synthesis");
    }

    // Declared before the engine so that the driver name is read before the engine is constructed.
    // The destructor body puts it back while the engine still exists.
    std::string m_savedDriver;
    test::AudioTestEngine m_engine;
};

TEST_F(SpokenAloud, SpeechPlaysPausesAndIsCutOffByTheNext) {
    EXPECT_FALSE(m_speech.isSpeaking());
    ASSERT_TRUE(m_speech.speak(U"Hello there.", LanguageCode::Unspecified));
    EXPECT_TRUE(m_speech.isSpeaking());
    synthesised(m_speech);
    EXPECT_TRUE(m_speech.isSpeaking());
    EXPECT_TRUE(heard(44100 / 2));

    m_speech.pause();
    EXPECT_FALSE(m_speech.isSpeaking());
    EXPECT_FALSE(heard(4410));
    m_speech.resume();
    EXPECT_TRUE(m_speech.isSpeaking());

    // A new utterance replaces the one playing; it ends by itself.
    ASSERT_TRUE(m_speech.speak(U"Bye.", LanguageCode::Unspecified));
    synthesised(m_speech);
    EXPECT_TRUE(heard(44100 / 2));
    // Renders at most 20 half seconds, ten seconds of audio, so an utterance that never ends fails
    // the check below instead of hanging the test.
    for (int i = 0; i < 20 && m_speech.isSpeaking(); ++i) m_engine.render(44100 / 2);
    EXPECT_FALSE(m_speech.isSpeaking());
    EXPECT_FALSE(heard(4410));
}

// A synthesiser that holds each utterance until the test lets it go (or it is told to stop), so
// that what speak does before synthesis ends is seen without timing.
class HeldSynthesizer {
public:
    // The returned function captures this object, which must therefore outlive each speech
    // subsystem it is given to.
    CTextToSpeech::Synthesizer function() {
        return [this](std::string_view text, const sys::speech::VoiceSettings&, std::stop_token stop) {
            std::unique_lock lock(m_mutex);
            // Noted before the wait, so texts() also lists utterances that are stopped later.
            m_texts.emplace_back(text);
            // The wait gives up the mutex, which lets the test call the other methods meanwhile. A
            // release made before the wait is not lost, as the flag stays set. The stop token
            // needs condition_variable_any; the plain condition_variable has no such overload.
            m_changed.wait(lock, stop, [&] { return m_released; });
            if (stop.stop_requested()) {
                ++m_stopped;
                return std::optional<sys::speech::Utterance>{};
            }
            // Each release lets a single utterance through; the next one is held again.
            m_released = false;
            // A second of a loud square wave.
            sys::speech::Utterance utterance{std::vector<int16_t>(22050), 22050};
            // The sign flips every 50 samples, so a period is 100 samples, or 220.5 Hz. 16000 of
            // 32768 is about 0.49, well above the 0.01 that heard() looks for.
            for (size_t i = 0; i < utterance.samples.size(); ++i) utterance.samples[i] = (i / 50) % 2 ? 16000 : -16000;
            return std::optional(utterance);
        };
    }
    // Lets the utterance being held finish.
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    std::vector<std::string> texts() {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }
    int stopped() {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    bool m_released = false;
    int m_stopped = 0;
    std::vector<std::string> m_texts;
};

class SpokenFromTheWorker : public SpokenAloud {
protected:
    // Declared before the worker's subsystem, so it is destroyed after it and the captured pointer
    // stays valid until the worker is gone.
    HeldSynthesizer m_held;
    CTextToSpeech m_worker{{}, m_held.function()};
};

TEST_F(SpokenFromTheWorker, SpeakReturnsBeforeSynthesisEndsAndTheFrameStepStartsPlayback) {
    m_worker.init();
    ASSERT_TRUE(m_worker.isAvailable());
    const std::string longText(sys::speech::MaxTextBytes, 'a');
    ASSERT_TRUE(m_worker.speak(Unicode::FromUTF8(longText), LanguageCode::Unspecified));
    // Still held: nothing to play yet, but the utterance counts as speaking.
    EXPECT_TRUE(m_worker.isSynthesizing());
    EXPECT_TRUE(m_worker.isSpeaking());
    m_worker.update();
    EXPECT_FALSE(heard(4410));

    m_held.release();
    synthesised(m_worker);
    EXPECT_TRUE(m_worker.isSpeaking());
    EXPECT_TRUE(heard(4410));
    EXPECT_EQ(m_held.texts(), std::vector<std::string>{longText});
}

TEST_F(SpokenFromTheWorker, ANewUtteranceOrPauseActsOnTheOneStillBeingSynthesised) {
    m_worker.init();
    ASSERT_TRUE(m_worker.isAvailable());
    ASSERT_TRUE(m_worker.speak(U"first", LanguageCode::Unspecified));
    // The first is stopped on its worker; the second takes its place.
    ASSERT_TRUE(m_worker.speak(U"second", LanguageCode::Unspecified));
    // The count is read straight after speak returns, so the second call must have waited for the
    // first synthesis to end.
    EXPECT_EQ(m_held.stopped(), 1);

    m_worker.pause();
    EXPECT_FALSE(m_worker.isSpeaking());
    m_held.release();
    synthesised(m_worker);
    // Paused before it played: silent until resumed.
    EXPECT_FALSE(m_worker.isSpeaking());
    EXPECT_FALSE(heard(4410));
    m_worker.resume();
    EXPECT_TRUE(m_worker.isSpeaking());
    EXPECT_TRUE(heard(4410));
    EXPECT_EQ(m_held.texts(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(SpokenFromTheWorker, AFailingSynthesisEndsTheUtteranceSilently) {
    // The return type is spelled out because a body that only throws would be deduced as void. An
    // exception leaving a thread's function would terminate the process, so the subsystem has to
    // catch it on the worker.
    CTextToSpeech speech({}, [](std::string_view, const sys::speech::VoiceSettings&, std::stop_token) -> std::optional<sys::speech::Utterance> {
        throw std::bad_alloc();
    });
    speech.init();
    ASSERT_TRUE(speech.speak(U"too much", LanguageCode::Unspecified));
    synthesised(speech);
    EXPECT_FALSE(speech.isSpeaking());
    EXPECT_FALSE(heard(4410));
}

TEST_F(SpokenFromTheWorker, DestroyingTheSubsystemStopsAHeldUtterance) {
    {
        // Nobody releases this utterance. The destructor has to request the stop and wait for the
        // worker, or the count below would not be settled.
        CTextToSpeech speech({}, m_held.function());
        speech.init();
        ASSERT_TRUE(speech.speak(U"never heard", LanguageCode::Unspecified));
    }
    EXPECT_EQ(m_held.stopped(), 1);
}

} // namespace text_to_speech_test
} // namespace hvn
