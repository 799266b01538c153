// Streaming buffers heard through the mixer's offline output: what is written into the ring comes
// out of RenderOffline, at the buffer's volume, with the cursors and notifications that follow it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "sys/dsound/dsound.hpp"
#include "sys/xaudio2/xaudio2.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn::sys::dsound {
namespace buffer_test {

namespace xa = hvn::sys::xaudio2;

constexpr uint32_t kRate = 8000;   // 80 frames a mixing pass
// Five mixing passes of 80 frames make one turn of the ring, 1600 bytes at 4 bytes a stereo frame.
constexpr uint32_t kFrames = 400;  // frames in the test buffer
constexpr uint32_t kBytes = kFrames * 4;
// Pan control is left out here; the test that calls SetPan adds its flag when it creates the
// buffer.
constexpr uint32_t kCaps = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_LOCSOFTWARE;

// Fills in the derived fields so that they agree: stereo at 8000 Hz gives a block align of 4 and
// 32000 bytes a second. Tests that want a bad format start from this one and alter a field.
WAVEFORMATEX Pcm16(uint16_t channels, uint32_t rate) {
    return {WAVE_FORMAT_PCM, channels, rate, rate * channels * 2u, static_cast<uint16_t>(channels * 2), 16, 0};
}

// Frame i of the ring: left i + 1, right -(i + 1).
int16_t RampSample(uint32_t frame, int channel) {
    // Values run from 1 to 400 and are never 0, so a ramp frame cannot pass for silence. The
    // modulo lets callers count on past the end: frame 405 gives 6, the same as frame 5.
    const auto value = static_cast<int16_t>(frame % kFrames + 1);
    return channel == 0 ? value : static_cast<int16_t>(-value);
}

// Sets up an offline engine, its mastering voice and a device for each test, which then creates
// the one buffer it works on in m_buffer. Nothing plays by itself: the cursors move and
// notifications fire as a test calls render or RenderOffline, so frame counts are exact and need
// no sleeping.
class DirectSoundBufferTest : public testing::Test {
protected:
    void SetUp() override {
        xa::SetOutputDriver("offline");
        ASSERT_EQ(xa::XAudio2Create(&m_engine), xa::S_OK);
        // The voice has to exist before the device: DirectSoundCreate8 answers DSERR_NODRIVER for
        // an engine without one.
        ASSERT_EQ(m_engine->CreateMasteringVoice(&m_master, 2, kRate), xa::S_OK);
        ASSERT_EQ(DirectSoundCreate8(m_engine, &m_device), DS_OK);
    }
    void TearDown() override {
        // Null when a test made no buffer or has released it already. The rest goes in the reverse
        // order of creation.
        if (m_buffer) m_buffer->Release();
        m_device->Release();
        m_master->DestroyVoice();
        m_engine->Release();
    }

    // Overwrites m_buffer without releasing what it held, so a test that creates more than one
    // buffer must release and clear it in between.
    HRESULT create(const WAVEFORMATEX& format, uint32_t bytes, uint32_t flags = kCaps) {
        DSBUFFERDESC desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &format;
        return m_device->CreateSoundBuffer(&desc, &m_buffer, nullptr);
    }

    // An ASSERT that fails in here returns from this helper only, and the calling test goes on.
    void makeRampBuffer() {
        const WAVEFORMATEX format = Pcm16(2, kRate);
        ASSERT_EQ(create(format, kBytes), DS_OK);
        void* part1 = nullptr;
        uint32_t bytes1 = 0;
        // DSBLOCK_ENTIREBUFFER makes the byte count of 0 irrelevant. The lock starts at offset 0
        // and cannot wrap, so no second part is asked for.
        ASSERT_EQ(m_buffer->Lock(0, 0, &part1, &bytes1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        ASSERT_EQ(bytes1, kBytes);
        auto* samples = static_cast<int16_t*>(part1);
        for (uint32_t i = 0; i < kFrames; ++i) {
            samples[2 * i] = RampSample(i, 0);
            samples[2 * i + 1] = RampSample(i, 1);
        }
        ASSERT_EQ(m_buffer->Unlock(part1, bytes1, nullptr, 0), DS_OK);
    }

    // Rendered frames as the 16-bit samples they came from.
    std::vector<int32_t> render(uint32_t frames) {
        std::vector<float> out(frames * 2);
        EXPECT_TRUE(m_engine->RenderOffline(out.data(), frames));
        std::vector<int32_t> samples(out.size());
        // Undoes the mixer's scaling of 16-bit samples to floats: 1/32768 comes back as 1.
        // Rounding absorbs small float errors, which truncation would turn into a sample that is
        // off by one.
        for (size_t i = 0; i < out.size(); ++i) samples[i] = static_cast<int32_t>(std::lround(out[i] * 32768.0f));
        return samples;
    }

    // Expects `samples` to be the ramp from ring frame `first` on.
    static void expectRamp(const std::vector<int32_t>& samples, uint32_t first) {
        // Two samples make a frame, so an index into the vector is twice the frame number. `first`
        // may lie anywhere in the ring, as RampSample wraps.
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            ASSERT_EQ(samples[2 * i], RampSample(first + uint32_t(i), 0)) << "frame " << i;
            ASSERT_EQ(samples[2 * i + 1], RampSample(first + uint32_t(i), 1)) << "frame " << i;
        }
    }

    static void expectSilence(const std::vector<int32_t>& samples) {
        for (size_t i = 0; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << "sample " << i;
    }

    uint32_t status() {
        // A start value that no test expects, so a GetStatus that wrote nothing would show.
        uint32_t value = 99;
        EXPECT_EQ(m_buffer->GetStatus(&value), DS_OK);
        return value;
    }

    xa::IXAudio2* m_engine = nullptr;
    xa::IXAudio2MasteringVoice* m_master = nullptr;
    IDirectSound8* m_device = nullptr;
    IDirectSoundBuffer* m_buffer = nullptr;
};

TEST_F(DirectSoundBufferTest, LoopingPlayGoesRoundTheRing) {
    makeRampBuffer();
    EXPECT_EQ(status(), 0u);
    ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(status(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // 1000 frames are two full turns of 400 and 200 more, which leaves the play cursor at byte
    // 800.
    expectRamp(render(1000), 0);

    uint32_t play = 0;
    uint32_t write = 0;
    ASSERT_EQ(m_buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, (1000 % kFrames) * 4);
    // The write cursor leads by what the mixer holds, never by more than a pass.
    EXPECT_EQ((write - play + kBytes) % kBytes % 4, 0u);
    // Adding kBytes before the modulo keeps the distance right when the write cursor has wrapped:
    // write 100 and play 1500 give 200. The bound is 84 frames, or 336 bytes: one pass of 80 and 4
    // frames of slack.
    EXPECT_LE((write - play + kBytes) % kBytes, (kRate / 100 + 4) * 4);
}

TEST_F(DirectSoundBufferTest, StopKeepsThePositionAndPlayResumesThere) {
    makeRampBuffer();
    ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // 130 frames end 50 into the second pass, so the stop falls inside a pass. The position must
    // count the frames heard, not those mixed ahead.
    expectRamp(render(130), 0);
    ASSERT_EQ(m_buffer->Stop(), DS_OK);
    EXPECT_EQ(status(), 0u);
    uint32_t play = 0;
    uint32_t write = 0;
    ASSERT_EQ(m_buffer->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 130u * 4);
    EXPECT_EQ(write, play) << "nothing is held while stopped";
    expectSilence(render(50));

    ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // A full turn from frame 130 shows that frames mixed ahead before the stop are played again,
    // not skipped.
    expectRamp(render(400), 130);

    // Byte 31 lies inside frame 7, which starts at byte 28. The buffer is playing here, so the
    // jump must also drop what was mixed from the old position.
    ASSERT_EQ(m_buffer->SetCurrentPosition(7 * 4 + 3), DS_OK) << "rounded down to a frame";
    expectRamp(render(20), 7);
    // Offsets run from 0 to kBytes - 1; the size itself is already out of range.
    EXPECT_EQ(m_buffer->SetCurrentPosition(kBytes), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundBufferTest, OneShotPlayStopsAtTheEnd) {
    makeRampBuffer();
    Event stop;
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(m_buffer->QueryNotify(&notify), DS_OK);
    const DSBPOSITIONNOTIFY position{DSBPN_OFFSETSTOP, &stop};
    ASSERT_EQ(notify->SetNotificationPositions(1, &position), DS_OK);
    // The positions stay in force after this interface is released, as the count at the end shows.
    notify->Release();

    ASSERT_EQ(m_buffer->SetCurrentPosition(300 * 4), DS_OK);
    ASSERT_EQ(m_buffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(status(), DSBSTATUS_PLAYING);
    // From frame 300 there are 100 frames left, so 200 rendered frames hold 100 of ramp and 100 of
    // silence. The split at 200 below counts samples, two to a frame.
    const std::vector<int32_t> out = render(200);
    expectRamp({out.begin(), out.begin() + 200}, 300);
    expectSilence({out.begin() + 200, out.end()});
    EXPECT_EQ(status(), 0u);
    // Reaching the end by itself counts as a stop, without any call to Stop.
    EXPECT_EQ(stop.SetCount(), 1u);
}

TEST_F(DirectSoundBufferTest, NotificationsFireAsTheCursorPassesThem) {
    makeRampBuffer();
    Event start;
    Event middle;
    Event stop;
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(m_buffer->QueryNotify(&notify), DS_OK);
    // Listed out of offset order on purpose of coverage: each event must still fire at its own
    // place. The middle one is byte 800, frame 200.
    const DSBPOSITIONNOTIFY positions[] = {{DSBPN_OFFSETSTOP, &stop}, {kBytes / 2, &middle}, {0, &start}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);

    ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(notify->SetNotificationPositions(3, positions), DSERR_INVALIDCALL) << "not while playing";
    // The cursor reaches frame 160, short of the middle at 200.
    render(160);
    EXPECT_EQ(start.SetCount(), 1u) << "the cursor starts on offset 0";
    EXPECT_EQ(middle.SetCount(), 0u);
    // Now 480 frames in all: the cursor has passed 200 and wrapped to frame 80, crossing offset 0
    // once more.
    render(320);
    EXPECT_EQ(start.SetCount(), 2u) << "and passes it again at the wrap";
    EXPECT_EQ(middle.SetCount(), 1u);
    EXPECT_EQ(stop.SetCount(), 0u);
    ASSERT_EQ(m_buffer->Stop(), DS_OK);
    EXPECT_EQ(stop.SetCount(), 1u);
    ASSERT_EQ(m_buffer->Stop(), DS_OK);
    EXPECT_EQ(stop.SetCount(), 1u) << "a stopped buffer does not stop again";

    // All three are signalled and the first in the array wins. The temporary vector lives until
    // the end of the full expression, so its pointer is good for the call.
    EXPECT_EQ(WaitForEvents(std::vector<Event*>{&start, &middle, &stop}.data(), 3, 0), WAIT_OBJECT_0 + 0);
    // The buffer is stopped by now, so these two refusals are about the positions themselves and
    // not about playing.
    const DSBPOSITIONNOTIFY past{kBytes, &start};
    EXPECT_EQ(notify->SetNotificationPositions(1, &past), DSERR_INVALIDPARAM);
    const DSBPOSITIONNOTIFY noEvent{0, nullptr};
    EXPECT_EQ(notify->SetNotificationPositions(1, &noEvent), DSERR_INVALIDPARAM);
    notify->Release();
}

TEST_F(DirectSoundBufferTest, VolumeAndPanAreHundredthsOfADecibel) {
    const WAVEFORMATEX format = Pcm16(2, kRate);
    ASSERT_EQ(create(format, kBytes, kCaps | DSBCAPS_CTRLPAN), DS_OK);
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    ASSERT_EQ(m_buffer->Lock(0, kBytes, &part1, &bytes1, nullptr, nullptr, 0), DS_OK);
    // 16384 of 32768 is 0.5, so each expected level below is half the gain.
    std::vector<int16_t> half(kFrames * 2, 16384);
    std::memcpy(part1, half.data(), kBytes);
    ASSERT_EQ(m_buffer->Unlock(part1, bytes1, nullptr, 0), DS_OK);
    ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    struct Case {
        int32_t volume;
        int32_t pan;
        float left;
        float right;
    };
    // A setting of v gives a gain of 10^(v/2000): -600 gives 0.501187 and -2000 gives 0.1. Pan
    // only turns one side down: a positive value the left, a negative one the right.
    const Case cases[] = {
        {0, 0, 0.5f, 0.5f},
        {-600, 0, 0.5f * 0.501187f, 0.5f * 0.501187f},
        {-2000, 0, 0.05f, 0.05f},
        {-10000, 0, 0.0f, 0.0f},
        {0, 10000, 0.0f, 0.5f},
        {0, -2000, 0.5f, 0.05f},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(m_buffer->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(m_buffer->SetPan(c.pan), DS_OK);
        // 1 is outside the valid volumes, so it cannot be mistaken for a value read back.
        int32_t volume = 1;
        ASSERT_EQ(m_buffer->GetVolume(&volume), DS_OK);
        EXPECT_EQ(volume, c.volume);
        // 200 frames span more than two passes, and the checks read the last one, frame 199.
        std::vector<float> out(200 * 2);
        ASSERT_TRUE(m_engine->RenderOffline(out.data(), 200));
        // The first pass may still hold frames mixed at the old settings.
        EXPECT_NEAR(out[2 * 199], c.left, 1e-5f) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[2 * 199 + 1], c.right, 1e-5f) << c.volume << " " << c.pan;
    }
    // Volume runs from -10000 to 0, so there is no amplification; pan runs from -10000 to 10000.
    EXPECT_EQ(m_buffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(m_buffer->SetPan(10001), DSERR_INVALIDPARAM);
}

TEST_F(DirectSoundBufferTest, LockHandsOutTheWrappedRest) {
    makeRampBuffer();
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0;
    uint32_t bytes2 = 0;
    // From byte 1500, 300 bytes give 100 up to the end and 200 from the start, so part2 is the
    // start of the ring and lies 1500 bytes below part1.
    ASSERT_EQ(m_buffer->Lock(kBytes - 100, 300, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    EXPECT_EQ(bytes1, 100u);
    EXPECT_EQ(bytes2, 200u);
    EXPECT_EQ(static_cast<uint8_t*>(part1) - static_cast<uint8_t*>(part2), kBytes - 100);
    EXPECT_EQ(m_buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
    EXPECT_EQ(m_buffer->Unlock(part1, bytes1 + 1, nullptr, 0), DSERR_INVALIDPARAM) << "runs past the end";
    // Memory outside the ring is refused whatever its size.
    int16_t elsewhere[2];
    EXPECT_EQ(m_buffer->Unlock(elsewhere, 4, nullptr, 0), DSERR_INVALIDPARAM);

    struct Case {
        const char* what;
        uint32_t offset;
        uint32_t bytes;
        bool withSecondPart;
    };
    const Case refused[] = {
        {"offset at the end", kBytes, 4, true},
        {"more than the buffer", 0, kBytes + 4, true},
        {"nothing", 0, 0, true},
        {"a wrap without room for the second part", kBytes - 4, 8, false},
    };
    for (const Case& c : refused) {
        EXPECT_EQ(m_buffer->Lock(c.offset, c.bytes, &part1, &bytes1, c.withSecondPart ? &part2 : nullptr,
                                 c.withSecondPart ? &bytes2 : nullptr, 0),
                  DSERR_INVALIDPARAM)
            << c.what;
        // In the first round part1 still holds the pointer of the lock above, so this shows that a
        // refused Lock clears it.
        EXPECT_EQ(part1, nullptr) << c.what;
    }

    void* base = nullptr;
    ASSERT_EQ(m_buffer->Lock(0, 0, &base, &bytes1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(bytes1, kBytes);
    ASSERT_EQ(m_buffer->SetCurrentPosition(40), DS_OK);
    // The offset of 0 is ignored with this flag. The buffer is stopped, so the write cursor stands
    // where the play cursor was put, at byte 40.
    ASSERT_EQ(m_buffer->Lock(0, 8, &part1, &bytes1, &part2, &bytes2, DSBLOCK_FROMWRITECURSOR), DS_OK);
    EXPECT_EQ(static_cast<uint8_t*>(part1) - static_cast<uint8_t*>(base), 40) << "from the write cursor";
}

TEST_F(DirectSoundBufferTest, CreateRefusesWhatTheMixerCannotPlay) {
    struct Case {
        const char* what;
        WAVEFORMATEX format;
        uint32_t bytes;
        HRESULT expected;
    };
    const WAVEFORMATEX good = Pcm16(2, kRate);
    // Depth, block align and byte rate agree with each other here, so the refusal can only come
    // from the 8 bits.
    WAVEFORMATEX eightBit = good;
    eightBit.wBitsPerSample = 8;
    eightBit.nBlockAlign = 2;
    eightBit.nAvgBytesPerSec = kRate * 2;
    WAVEFORMATEX badAlign = good;
    badAlign.nBlockAlign = 2;
    WAVEFORMATEX floats = good;
    floats.wFormatTag = 3;
    // A bad format gives DSERR_BADFORMAT and a bad size DSERR_INVALIDPARAM. Each row keeps the
    // rest valid: 600 bytes are 100 whole three-channel frames, while 402 leave half a stereo
    // frame over.
    const Case cases[] = {
        {"mono", Pcm16(1, 44100), 2, DSERR_INVALIDPARAM}, // below the smallest size
        {"mono at the smallest size", Pcm16(1, 44100), DSBSIZE_MIN, DS_OK},
        {"three channels", Pcm16(3, kRate), 600, DSERR_BADFORMAT},
        {"8-bit", eightBit, 400, DSERR_BADFORMAT},
        {"block align", badAlign, 400, DSERR_BADFORMAT},
        {"float samples", floats, 400, DSERR_BADFORMAT},
        {"rate below the mixer's", Pcm16(2, DSBFREQUENCY_MIN - 1), 400, DSERR_BADFORMAT},
        {"rate above the mixer's", Pcm16(2, DSBFREQUENCY_MAX + 1), 400, DSERR_BADFORMAT},
        {"part of a frame", good, 402, DSERR_INVALIDPARAM},
        {"larger than the largest", good, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(create(c.format, c.bytes), c.expected) << c.what;
        // The row that succeeds leaves a buffer behind; clearing the pointer keeps the later null
        // check and TearDown right.
        if (m_buffer) {
            m_buffer->Release();
            m_buffer = nullptr;
        }
    }

    DSBUFFERDESC desc;
    desc.dwBufferBytes = 400;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &m_buffer, nullptr), DSERR_INVALIDPARAM) << "no format";
    desc.lpwfxFormat = &good;
    int outer = 0;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &m_buffer, &outer), DSERR_INVALIDPARAM) << "aggregation";
    // The size and format set above are still in the descriptor, which a primary buffer may not
    // have.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    EXPECT_EQ(m_device->CreateSoundBuffer(&desc, &m_buffer, nullptr), DSERR_INVALIDPARAM) << "a sized primary";
    EXPECT_EQ(m_buffer, nullptr);

    // Both failures must leave this null. The second uses an engine of its own, because the
    // fixture's already has a mastering voice.
    IDirectSound8* none = nullptr;
    EXPECT_EQ(DirectSoundCreate8(nullptr, &none), DSERR_NODRIVER);
    xa::IXAudio2* bare = nullptr;
    ASSERT_EQ(xa::XAudio2Create(&bare), xa::S_OK);
    EXPECT_EQ(DirectSoundCreate8(bare, &none), DSERR_NODRIVER) << "no mastering voice";
    EXPECT_EQ(none, nullptr);
    bare->Release();
}

TEST_F(DirectSoundBufferTest, PrimaryBufferKeepsItsFormat) {
    EXPECT_EQ(m_device->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    DSBUFFERDESC desc;
    // No size and no format are given; the format is set afterwards through SetFormat.
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    ASSERT_EQ(m_device->CreateSoundBuffer(&desc, &m_buffer, nullptr), DS_OK);
    const WAVEFORMATEX cd = Pcm16(2, 44100);
    ASSERT_EQ(m_buffer->SetFormat(&cd), DS_OK);
    WAVEFORMATEX read{};
    ASSERT_EQ(m_buffer->GetFormat(&read), DS_OK);
    EXPECT_EQ(std::memcmp(&read, &cd, sizeof cd), 0);
    WAVEFORMATEX wrong = cd;
    // 44100 stereo frames of 4 bytes make 176400 bytes a second, so 1 contradicts the other
    // fields.
    wrong.nAvgBytesPerSec = 1;
    EXPECT_EQ(m_buffer->SetFormat(&wrong), DSERR_BADFORMAT);
    void* part = nullptr;
    uint32_t bytes = 0;
    // DSERR_INVALIDCALL, not DSERR_INVALIDPARAM: the arguments would suit an ordinary buffer, but
    // a primary one cannot be locked.
    EXPECT_EQ(m_buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DSERR_INVALIDCALL);
}

TEST(DirectSoundEvent, WaitTakesTheFirstSignalledEvent) {
    Event a;
    Event b;
    Event* both[] = {&a, &b};
    EXPECT_EQ(WaitForEvents(both, 2, 1), WAIT_TIMEOUT);
    // Set in the opposite order to the array, so the result shows that the index decides and not
    // the time of the signal.
    b.Set();
    a.Set();
    EXPECT_EQ(WaitForEvents(both, 2, 0), WAIT_OBJECT_0 + 0) << "the lowest index first";
    EXPECT_EQ(WaitForEvents(both, 2, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForEvents(both, 2, 1), WAIT_TIMEOUT) << "taking a signal resets the event";
    b.Set();
    b.Reset();
    EXPECT_EQ(WaitForEvents(both, 2, 1), WAIT_TIMEOUT);

    // It does not matter which side comes first: a signal set before the wait begins is kept until
    // a wait takes it. The minute is only an upper bound.
    std::thread setter([&] { b.Set(); });
    EXPECT_EQ(WaitForEvents(both, 2, 60000), WAIT_OBJECT_0 + 1) << "a signal from another thread wakes the wait";
    setter.join();
    // SetCount counts the calls to Set, three on b; neither Reset nor a wait that takes the signal
    // lowers it.
    EXPECT_EQ(b.SetCount(), 3u);
}

// A writer refills the half the play cursor left while the mixer plays and a third thread steers
// the buffer: run under ThreadSanitizer in CI. The mixer gives the writer time after each pass, as
// a device's pace would.
TEST_F(DirectSoundBufferTest, WriterMixerAndControlThreadsShareTheBuffer) {
    makeRampBuffer();
    Event events[3];
    IDirectSoundNotify* notify = nullptr;
    ASSERT_EQ(m_buffer->QueryNotify(&notify), DS_OK);
    const DSBPOSITIONNOTIFY positions[] = {{0, &events[0]}, {kBytes / 2, &events[1]}, {DSBPN_OFFSETSTOP, &events[2]}};
    ASSERT_EQ(notify->SetNotificationPositions(3, positions), DS_OK);
    notify->Release();
    ASSERT_EQ(m_buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    std::atomic<bool> done{false};
    std::atomic<uint64_t> handled{0};
    hvn::test::TestThread mixer("the mixer", [&] {
        std::vector<float> out(80 * 2);
        // The time it gives the writer, a second a pass at most, is bounded as a whole too: a
        // writer that stopped would otherwise hold it for 400 s.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (int i = 0; i < 400; ++i) {
            m_engine->RenderOffline(out.data(), 80);
            // Waits until the writer has handled as many signals as the two halves have sent. The
            // stop event is left out of the sum because the writer does not count it. 20000 sleeps
            // of 50 microseconds make the second mentioned above.
            for (int spin = 0; spin < 20000 && handled < events[0].SetCount() + events[1].SetCount() &&
                               std::chrono::steady_clock::now() < giveUp;
                 ++spin) {
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        }
        // Ends both the writer's loop and the steering loop below.
        done = true;
    });
    hvn::test::TestThread writer("the writer", [&] {
        Event* wait[] = {&events[0], &events[1], &events[2]};
        while (!done) {
            // The 5 ms timeout lets the loop look at `done` again when no more signals come.
            const uint32_t which = WaitForEvents(wait, 3, 5);
            // Skips a timeout and the stop event, index 2, which is waited on only to take its
            // signal.
            if (which > WAIT_OBJECT_0 + 1) continue;
            uint32_t play = 0;
            m_buffer->GetCurrentPosition(&play, nullptr);
            void* part1 = nullptr;
            uint32_t bytes1 = 0;
            // The half the cursor is not in: play at 120 gives 800, play at 900 gives 0. Half a
            // ring from either offset ends at or before the end, so the lock needs no second part.
            const uint32_t free = play < kBytes / 2 ? kBytes / 2 : 0;
            if (m_buffer->Lock(free, kBytes / 2, &part1, &bytes1, nullptr, nullptr, 0) == DS_OK) {
                std::memset(part1, static_cast<int>(which), bytes1);
                m_buffer->Unlock(part1, bytes1, nullptr, 0);
            }
            // Counted even if the lock failed, or the mixer would wait for a signal that is
            // already dealt with.
            ++handled;
        }
    });
    // Steers for at most 50 rounds, with volumes from 0 down to -900. Each round ends in Play,
    // which is why the buffer must be looping when both threads are done.
    for (int i = 0; i < 50 && !done; ++i) {
        m_buffer->SetVolume(-(i % 10) * 100);
        m_buffer->Stop();
        uint32_t play = 0;
        m_buffer->GetCurrentPosition(&play, nullptr);
        m_buffer->Play(0, 0, DSBPLAY_LOOPING);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Both threads use the buffer and the locals above, so they have to end before the test reads
    // the status and the fixture releases the buffer.
    mixer.join();
    writer.join();
    EXPECT_EQ(status(), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

} // namespace buffer_test
} // namespace hvn::sys::dsound
