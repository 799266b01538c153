// The mixer heard through its offline output: what goes in a voice's queue comes out of
// RenderOffline, resampled, scaled and announced by the callbacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "sys/xaudio2/output.hpp"
#include "sys/xaudio2/xaudio2.hpp"

namespace hvn::sys::xaudio2 {
namespace mixer_test {

WAVEFORMATEX FloatFormat(uint16_t channels, uint32_t rate) {
    // The fourth and fifth values are bytes per second and bytes per frame, at 4 bytes a sample:
    // stereo at 1000 Hz gives 8000 and 8. The cast is needed because the product is an int, which
    // braces would not narrow to 16 bits.
    return {WAVE_FORMAT_IEEE_FLOAT, channels, rate, rate * channels * 4u, static_cast<uint16_t>(channels * 4), 32, 0};
}

// Step n of a ramp: n / 128, exact in a float and within full scale for up to 128 steps.
float Level(float n) { return n / 128.0f; }

// Stereo frames whose left channel counts Level(1), Level(2), Level(3) ... and whose right is its
// negative.
std::vector<float> Ramp(uint32_t frames) {
    std::vector<float> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        // Counting from 1 keeps every frame of the ramp away from zero, so a played frame cannot
        // be mistaken for silence.
        samples.push_back(Level(float(i + 1)));
        samples.push_back(-Level(float(i + 1)));
    }
    return samples;
}

// The buffer points into the samples and does not copy them, so the vector must stay alive and
// keep its size while the buffer is in use.
XAUDIO2_BUFFER BufferOf(const std::vector<float>& samples, uint32_t flags = 0) {
    XAUDIO2_BUFFER buffer;
    buffer.Flags = flags;
    // The size is in bytes, not frames: Ramp(4) holds 8 floats, so 32 bytes.
    buffer.AudioBytes = static_cast<uint32_t>(samples.size() * sizeof(float));
    buffer.pAudioData = reinterpret_cast<const uint8_t*>(samples.data());
    return buffer;
}

// The descriptor lasts just for this call. The samples belong to the caller, and the tests here
// keep them until the voice is destroyed.
HRESULT Submit(IXAudio2SourceVoice* voice, const std::vector<float>& samples, uint32_t flags = 0) {
    const XAUDIO2_BUFFER buffer = BufferOf(samples, flags);
    return voice->SubmitSourceBuffer(&buffer);
}

// Counts what the mixer announces, for the test to compare after rendering. It has to outlive the
// voice that was created with it.
struct Recorder final : IXAudio2VoiceCallback {
    std::vector<uint32_t> requests;
    int streamEnds = 0;
    int bufferEnds = 0;
    // Set after the voice is created, since creating the voice already needs the recorder's
    // address. While it is null the end of the stream is counted and nothing is stopped.
    IXAudio2SourceVoice* voice = nullptr;
    void OnVoiceProcessingPassStart(uint32_t bytes) override { requests.push_back(bytes); }
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override {
        ++streamEnds;
        if (voice) voice->Stop(); // as the engine's stream does, from inside the callback
    }
    void OnBufferStart(void*) override {}
    void OnBufferEnd(void*) override { ++bufferEnds; }
    void OnLoopEnd(void*) override {}
    void OnVoiceError(void*, HRESULT) override {}
};

// Gives each test its own engine with an offline mastering voice. Tests queue samples on source
// voices from voice(), pull the mix with render() and destroy their voices before TearDown takes
// the mastering voice and then the engine.
class MixerTest : public testing::Test {
protected:
    void SetUp() override {
        SetOutputDriver("offline");
        ASSERT_EQ(XAudio2Create(&m_engine), S_OK);
        // The low rate keeps the numbers small: a quantum is 10 frames, and source voices at their
        // default rate of 1000 Hz play one source frame for each output frame.
        ASSERT_EQ(m_engine->CreateMasteringVoice(&m_master, XAUDIO2_DEFAULT_CHANNELS, 1000), S_OK);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, so the mastering voice may not
        // exist.
        if (m_master) m_master->DestroyVoice();
        m_engine->Release();
    }

    // The defaults match the mastering voice's rate, and the ratio may go up to 2. The caller must
    // call DestroyVoice on the result.
    IXAudio2SourceVoice* voice(uint16_t channels = 2, uint32_t rate = 1000, float maxRatio = 2.0f,
                               IXAudio2VoiceCallback* callback = nullptr) {
        const WAVEFORMATEX format = FloatFormat(channels, rate);
        IXAudio2SourceVoice* created = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
        // be used in a function that returns one.
        EXPECT_EQ(m_engine->CreateSourceVoice(&created, &format, 0, maxRatio, callback), S_OK);
        return created;
    }

    std::vector<float> render(uint32_t frames) {
        // Output is interleaved stereo, so frame i has its left sample at 2 * i and its right one
        // after it. The fill of 99 lies outside full scale, so a sample the mixer failed to write
        // shows up as neither silence nor signal.
        std::vector<float> out(frames * 2, 99.0f);
        EXPECT_TRUE(m_engine->RenderOffline(out.data(), frames));
        return out;
    }

    IXAudio2* m_engine = nullptr;
    IXAudio2MasteringVoice* m_master = nullptr;
};

TEST_F(MixerTest, QueuedFramesPlayUnchangedAtRatioOne) {
    const std::vector<float> samples = Ramp(25);
    IXAudio2SourceVoice* v = voice();
    ASSERT_EQ(Submit(v, samples), S_OK);
    // Rendering before Start must not use up the queue either: the ramp below still begins at
    // Level(1).
    EXPECT_EQ(render(10), std::vector<float>(20, 0.0f)) << "not started: silence";
    v->Start();
    const std::vector<float> out = render(30);
    for (uint32_t i = 0; i < 25; ++i) {
        EXPECT_FLOAT_EQ(out[2 * i], Level(float(i + 1)));
        EXPECT_FLOAT_EQ(out[2 * i + 1], -Level(float(i + 1)));
    }
    // Index 50 is the left sample of frame 25, the first one past the 25 queued.
    EXPECT_EQ(out[50], 0.0f) << "after the queue runs dry";
    XAUDIO2_VOICE_STATE state;
    v->GetState(&state);
    // Frames are counted, not floats (25, not 50), and the silence before and after the ramp adds
    // nothing.
    EXPECT_EQ(state.SamplesPlayed, 25u);
    EXPECT_EQ(state.BuffersQueued, 0u);
    v->DestroyVoice();
}

TEST_F(MixerTest, StopKeepsTheQueueAndFlushDropsIt) {
    const std::vector<float> samples = Ramp(40);
    IXAudio2SourceVoice* v = voice();
    Submit(v, samples);
    v->Start();
    render(10); // one quantum at 1000 Hz
    v->Stop();
    EXPECT_EQ(render(10), std::vector<float>(20, 0.0f));
    v->Start();
    EXPECT_FLOAT_EQ(render(10)[0], Level(11.0f)) << "resumes where it stopped";
    // 20 of the 40 frames are still queued here and the voice is still started, so the silence
    // that follows comes from the flush and not from a queue run dry.
    v->FlushSourceBuffers();
    EXPECT_EQ(render(10), std::vector<float>(20, 0.0f));
    XAUDIO2_VOICE_STATE state;
    v->GetState(&state);
    // The two renders of 10 that were heard; the frames dropped by the flush do not count as
    // played.
    EXPECT_EQ(state.SamplesPlayed, 20u);
    v->DestroyVoice();
}

TEST_F(MixerTest, FrequencyRatioResamplesAndIsClamped) {
    const std::vector<float> samples = Ramp(100);
    IXAudio2SourceVoice* v = voice();
    Submit(v, samples);
    v->SetFrequencyRatio(5.0f);
    float ratio = 0;
    v->GetFrequencyRatio(&ratio);
    EXPECT_EQ(ratio, 2.0f) << "held to the voice's maximum";
    v->Start();
    const std::vector<float> fast = render(10);
    // At ratio 2 each output frame moves two source frames on: output 0 gives Level(1), output 1
    // gives Level(3) and output 9 gives Level(19).
    for (uint32_t i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(fast[2 * i], Level(float(2 * i + 1)));
    v->SetFrequencyRatio(0.5f);
    // The ten frames above used 20 source frames, so this render starts at Level(21) and then
    // advances by half a frame. The change of ratio must not move the position in the queue.
    const std::vector<float> slow = render(4);
    // Halfway points are interpolated linearly.
    EXPECT_FLOAT_EQ(slow[0], Level(21.0f));
    EXPECT_FLOAT_EQ(slow[2], Level(21.5f));
    EXPECT_FLOAT_EQ(slow[4], Level(22.0f));
    v->DestroyVoice();
}

TEST_F(MixerTest, VolumesScaleEachChannelAndTheMaster) {
    const std::vector<float> mono = {1.0f, 1.0f, 1.0f, 1.0f};
    IXAudio2SourceVoice* v = voice(1);
    Submit(v, mono);
    v->SetVolume(0.5f);
    const float channel[1] = {0.5f};
    EXPECT_EQ(v->SetChannelVolumes(2, channel), E_INVALIDARG) << "one volume per source channel";
    const float nan[1] = {std::nanf("")};
    EXPECT_EQ(v->SetChannelVolumes(1, nan), E_INVALIDARG);
    // A refused call leaves the volume as it was; the output below still reflects the 0.5 set
    // before.
    EXPECT_EQ(v->SetVolume(std::nanf("")), E_INVALIDARG);
    EXPECT_EQ(v->SetChannelVolumes(1, channel), S_OK);
    m_master->SetVolume(0.5f);
    v->Start();
    const std::vector<float> out = render(4);
    // The three volumes multiply: 1.0 * 0.5 (voice) * 0.5 (channel) * 0.5 (master) = 0.125.
    EXPECT_FLOAT_EQ(out[0], 0.125f);
    EXPECT_FLOAT_EQ(out[1], 0.125f) << "mono reaches both outputs";
    v->DestroyVoice();
}

TEST_F(MixerTest, StereoChannelVolumesEachScaleTheirOwnSide) {
    // Each side alone, so that a volume applied to the other channel cannot pass.
    const struct {
        float left;
        float right;
    } cases[] = {{0.5f, 1.0f}, {1.0f, 0.25f}, {0.0f, 0.75f}, {0.75f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << ", " << c.right);
        // A new voice for each case, destroyed at the end of the loop, so that no case is mixed
        // with the one before it.
        IXAudio2SourceVoice* v = voice(2);
        const std::vector<float> samples = Ramp(4); // left Level(1) to Level(4); right the negatives
        Submit(v, samples);
        const float volumes[2] = {c.left, c.right};
        EXPECT_EQ(v->SetChannelVolumes(2, volumes), S_OK);
        v->Start();
        const std::vector<float> out = render(4);
        for (uint32_t i = 0; i < 4; ++i) {
            // The ramp and the volumes are exact in a float: with {0.5, 1.0}, frame 3 gives 4/128
            // * 0.5 = 0.015625 on the left and -0.03125 on the right.
            EXPECT_FLOAT_EQ(out[2 * i], Level(float(i + 1)) * c.left);
            EXPECT_FLOAT_EQ(out[2 * i + 1], -Level(float(i + 1)) * c.right);
        }
        v->DestroyVoice();
    }
}

TEST_F(MixerTest, CallbacksAskForFramesAndAnnounceTheStreamEnd) {
    Recorder recorder;
    const std::vector<float> first = Ramp(15), last = Ramp(5);
    IXAudio2SourceVoice* v = voice(2, 1000, 2.0f, &recorder);
    // From here on OnStreamEnd calls Stop on the voice, so Stop has to work while a render is
    // under way.
    recorder.voice = v;
    v->Start();
    render(10);
    ASSERT_FALSE(recorder.requests.empty());
    // 10 frames of 8 bytes each, so at least 80 bytes.
    EXPECT_GE(recorder.requests[0], 10u * 8u) << "an empty queue asks for at least one quantum";
    Submit(v, first);
    // Just the last buffer carries the flag, hence two buffer ends but a single stream end.
    Submit(v, last, XAUDIO2_END_OF_STREAM);
    // The buffers hold 15 + 5 = 20 frames; rendering 30 carries the voice past the end, so that
    // both callbacks have come.
    render(30);
    EXPECT_EQ(recorder.bufferEnds, 2);
    EXPECT_EQ(recorder.streamEnds, 1);
    XAUDIO2_VOICE_STATE state;
    v->GetState(&state);
    EXPECT_EQ(state.SamplesPlayed, 0u) << "counted afresh after the end of the stream";
    v->DestroyVoice();
}

// A hot source (a loud MP3 decodes past full scale) keeps its shape through the voice's volume:
// only what leaves the mix is clipped, so a 1.5 sine at half volume is a whole 0.75 sine, not a
// flat-topped one. Each side alone: the left is the sine, the right its negative.
TEST_F(MixerTest, HotSourceKeepsItsShapeThroughTheVolume) {
    constexpr uint32_t kPeriod = 40, kFrames = 2 * kPeriod;
    constexpr double kPi = 3.14159265358979323846;
    const auto sine = [&](uint32_t i) { return std::sin(2.0 * kPi * i / kPeriod); };
    std::vector<float> hot;
    for (uint32_t i = 0; i < kFrames; ++i) {
        hot.push_back(static_cast<float>(1.5 * sine(i)));
        hot.push_back(static_cast<float>(-1.5 * sine(i)));
    }
    IXAudio2SourceVoice* v = voice();
    Submit(v, hot);
    v->SetVolume(0.5f);
    v->Start();
    std::vector<float> out = render(kFrames);
    float peakLeft = 0.0f, peakRight = 0.0f;
    for (uint32_t i = 0; i < kFrames; ++i) {
        EXPECT_NEAR(out[2 * i], 0.75 * sine(i), 1e-6) << "left at " << i;
        EXPECT_NEAR(out[2 * i + 1], -0.75 * sine(i), 1e-6) << "right at " << i;
        peakLeft = std::max(peakLeft, out[2 * i]);
        // The right side is the negated sine, so it is negated again to find its peak as a
        // positive number.
        peakRight = std::max(peakRight, -out[2 * i + 1]);
    }
    // The peak is hit exactly: frame 10 is a quarter of the 40-frame period, where the sine is 1,
    // and 1.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(peakLeft, 0.75f);
    EXPECT_FLOAT_EQ(peakRight, 0.75f);
    // Around the crest (the sine above 1/1.5, where a clip to full scale before the volume would
    // flatten it) the samples still rise and fall.
    const uint32_t crest = kPeriod / 4;
    // Frames 8 to 12 have a sine of about 0.951, 0.988, 1, 0.988 and 0.951, all above 1/1.5.
    // Clipped to 1 before the volume they would all come out as 0.5, and these strict comparisons
    // would fail.
    EXPECT_LT(out[2 * (crest - 2)], out[2 * (crest - 1)]);
    EXPECT_LT(out[2 * (crest - 1)], out[2 * crest]);
    EXPECT_GT(out[2 * crest], out[2 * (crest + 1)]);
    EXPECT_GT(out[2 * (crest + 1)], out[2 * (crest + 2)]);
    // The device's clamp leaves it whole.
    const std::vector<float> mixed = out;
    ClampToFullScale(out.data(), out.size());
    EXPECT_EQ(out, mixed);
    v->DestroyVoice();
}

// The headroom's edge, on each side: a sample up to 8 plays, one past it is damaged and silent.
TEST_F(MixerTest, SourceSamplesPastTheHeadroomAreSilent) {
    // The next float above 8, so the cases test the limit itself with no gap between the last
    // value heard and the first one silenced.
    const float past = std::nextafter(8.0f, 9.0f);
    const struct {
        float sample;
        float heard; // at volume 1/8
    } cases[] = {{8.0f, 1.0f}, {-8.0f, -1.0f}, {7.5f, 0.9375f}, {past, 0.0f}, {-past, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const std::vector<float> mono(4, c.sample);
        IXAudio2SourceVoice* v = voice(1);
        Submit(v, mono);
        // Brings the limit to full scale, 8 * 0.125 = 1. A power of two scales without rounding,
        // which is why the samples can be compared exactly below.
        v->SetVolume(0.125f);
        v->Start();
        const std::vector<float> out = render(4);
        for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], c.heard) << i;
        v->DestroyVoice();
    }
}

// Source samples far beyond the headroom are damaged (no decoder makes them): they play as
// silence, neither overflowing the interpolation nor drowning the other voices.
TEST_F(MixerTest, SamplesBeyondTheHeadroomLeaveTheMixFiniteAndOtherVoicesHeard) {
    // Close to the largest float, about 3.4e38, so the difference of two neighbours of opposite
    // sign, 6e38, overflows to infinity if the interpolation computes it.
    const float huge = 3.0e38f, max = std::numeric_limits<float>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        std::vector<float> loud; // stereo frames of the damaged voice
        float ratio;             // its frequency ratio (interpolates between frames when not 1)
    } cases[] = {
        {"alternating +-3e38", {huge, -huge, -huge, huge}, 1.0f},
        {"alternating +-3e38, interpolated", {huge, -huge, -huge, huge}, 0.5f},
        {"largest floats", {max, max, -max, -max}, 0.5f},
        {"infinities", {inf, -inf, -inf, inf}, 0.5f},
        {"NaN", {nan, nan, nan, nan}, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        constexpr uint32_t kFrames = 40;
        std::vector<float> loud;
        // Each case gives two stereo frames; 20 repeats make 40. Only 20 are rendered, at a ratio
        // of at most 1, so the silence expected below cannot come from an empty queue.
        for (uint32_t i = 0; i < kFrames / 2; ++i) loud.insert(loud.end(), c.loud.begin(), c.loud.end());
        const std::vector<float> quiet(kFrames * 2, 0.25f);
        // Plays the damaged voice with or without the quiet one. Both runs start from new voices,
        // so subtracting one output from the other leaves just what the quiet voice added.
        const auto mix = [&](bool withQuiet) {
            IXAudio2SourceVoice* a = voice(2, 1000, 2.0f);
            Submit(a, loud);
            a->SetVolume(0.5f);
            a->SetFrequencyRatio(c.ratio);
            a->Start();
            IXAudio2SourceVoice* b = nullptr;
            if (withQuiet) {
                b = voice(2, 1000, 2.0f);
                Submit(b, quiet);
                b->Start();
            }
            const std::vector<float> out = render(kFrames / 2);
            a->DestroyVoice();
            if (b) b->DestroyVoice();
            return out;
        };
        const std::vector<float> alone = mix(false), both = mix(true);
        for (size_t i = 0; i < both.size(); ++i) {
            // Fatal, unlike the checks after it, which would say nothing useful about a NaN or an
            // infinity.
            ASSERT_TRUE(std::isfinite(both[i])) << i;
            EXPECT_LE(std::fabs(both[i]), 1.0f) << i;
            EXPECT_EQ(alone[i], 0.0f) << "damaged samples play as silence, at sample " << i;
            EXPECT_FLOAT_EQ(both[i] - alone[i], 0.25f) << "the quiet voice is heard at sample " << i;
        }
    }
}

TEST_F(MixerTest, RefusesWhatItCannotPlay) {
    IXAudio2SourceVoice* v = nullptr;
    // Consistent 16-bit integer PCM, with 4 bytes a frame and 176400 a second, so it is the sample
    // format that is refused and not a mismatch between the fields.
    const WAVEFORMATEX pcm16{1, 2, 44100, 44100 * 4, 4, 16, 0};
    EXPECT_EQ(m_engine->CreateSourceVoice(&v, &pcm16), E_INVALIDARG);
    EXPECT_EQ(v, nullptr);
    const WAVEFORMATEX six = FloatFormat(6, 44100);
    EXPECT_EQ(m_engine->CreateSourceVoice(&v, &six), E_INVALIDARG);

    IXAudio2SourceVoice* good = voice();
    const std::vector<float> samples = Ramp(4);
    XAUDIO2_BUFFER odd = BufferOf(samples);
    // A stereo float frame takes 8 bytes, so 12 bytes is a frame and a half.
    odd.AudioBytes = 12; // not whole frames
    EXPECT_EQ(good->SubmitSourceBuffer(&odd), E_INVALIDARG);
    XAUDIO2_BUFFER past = BufferOf(samples);
    // Starting at frame 2 and playing 3 would end at frame 5, but the buffer has 4. Its byte count
    // is valid, so the refusal is for the range alone.
    past.PlayBegin = 2;
    past.PlayLength = 3;
    EXPECT_EQ(good->SubmitSourceBuffer(&past), E_INVALIDARG);
    good->DestroyVoice();
}

TEST(MixerOutput, NamedDriverThatDoesNotExistOpensNothing) {
    // The driver is chosen apart from any engine, so each test that creates an engine names the
    // driver first.
    SetOutputDriver("no-such-driver");
    IXAudio2* engine = nullptr;
    // An unknown driver does not stop the engine from being created; the failure comes with the
    // mastering voice, which opens the output.
    ASSERT_EQ(XAudio2Create(&engine), S_OK);
    IXAudio2MasteringVoice* master = nullptr;
    EXPECT_TRUE(FAILED(engine->CreateMasteringVoice(&master)));
    EXPECT_EQ(master, nullptr);
    float frame[2];
    EXPECT_FALSE(engine->RenderOffline(frame, 1));
    IXAudio2SourceVoice* v = nullptr;
    const WAVEFORMATEX format = FloatFormat(2, 44100);
    EXPECT_TRUE(FAILED(engine->CreateSourceVoice(&v, &format))) << "no voice without a mastering voice";
    engine->Release();
}

TEST(MixerOutput, SDLDeviceIsNotPulledOffline) {
    // scripts/test runs with SDL_AUDIODRIVER=dummy, where the SDL device opens.
    if (const char* driver = std::getenv("SDL_AUDIODRIVER"); !driver || std::string(driver) != "dummy") {
        GTEST_SKIP() << "needs SDL_AUDIODRIVER=dummy";
    }
    SetOutputDriver("sdl");
    IXAudio2* engine = nullptr;
    ASSERT_EQ(XAudio2Create(&engine), S_OK);
    IXAudio2MasteringVoice* master = nullptr;
    ASSERT_EQ(engine->CreateMasteringVoice(&master), S_OK);
    // No rate was asked for, so the test requires just that the engine reports one.
    EXPECT_GT(engine->OutputSampleRate(), 0u);
    float frame[2];
    // RenderOffline refuses even though a mastering voice exists, because it belongs to a device
    // output and not to the offline one.
    EXPECT_FALSE(engine->RenderOffline(frame, 1));
    master->DestroyVoice();
    engine->Release();
}

// What reaches a device: full scale at most, and a NaN (which the comparisons of a plain clamp let
// through) as silence.
TEST(MixerOutput, DeviceSamplesAreClampedAndNaNSilenced) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> samples = {0.25f, -0.5f, 1.0f, -1.0f, 1.5f, -7.0f, inf, -inf, nan, -nan};
    // Matches the input index by index: 1.5 and infinity become 1, -7 and minus infinity become
    // -1, and a NaN of either sign becomes 0, not a full-scale value.
    const std::vector<float> expected = {0.25f, -0.5f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 0.0f, 0.0f};
    ClampToFullScale(samples.data(), samples.size());
    for (size_t i = 0; i < samples.size(); ++i) EXPECT_EQ(samples[i], expected[i]) << i;
}

} // namespace mixer_test
} // namespace hvn::sys::xaudio2
