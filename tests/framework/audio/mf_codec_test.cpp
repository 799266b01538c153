// MP3 and AAC through the engine's codec: MP3 files made here with LAME from a known signal,
// AAC fixtures made by FFmpeg from the same signal (data/make_aac_fixtures.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "framework/audio/audio_format.hpp"
#include "framework/audio/codec.hpp"
#include "framework/audio/mf_reader_stream.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/core/io/byte_array.hpp"
#include "tests/support/command_within.hpp"
#include "tests/support/largest_allocation.hpp"
#include "tests/support/mp4_craft.hpp"
#include "tests/support/test_data_dir.hpp"

namespace hvn {
namespace mf_codec_test {

// The encoders' input: distinct tones per channel, so a swap or a lost channel shows.
WaveSample TestSignal(size_t i, uint32 rate) {
    const double t = double(i) / rate, tau = 2 * std::numbers::pi;
    return {float(0.4 * std::sin(tau * 440 * t) + 0.2 * std::sin(tau * 1250 * t)),
            float(0.3 * std::sin(tau * 660 * t) + 0.15 * std::sin(tau * 2000 * t))};
}

std::vector<uint8> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// 16-bit PCM WAVE of the test signal (the left channel alone when mono).
void WriteSignalWav(const std::string& path, uint32 rate, uint16 channels, size_t frames) {
    std::vector<uint8> out;
    const auto put = [&out](uint32 v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8(v >> (8 * i)));
    };
    const uint32 dataBytes = uint32(frames * channels * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    put(36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4), put(1, 2), put(channels, 2), put(rate, 4), put(rate * channels * 2, 4), put(channels * 2, 2), put(16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(dataBytes, 4);
    for (size_t i = 0; i < frames; ++i) {
        const WaveSample s = TestSignal(i, rate);
        put(uint16(int16(std::lround(s.left * 32767))), 2);
        if (channels == 2) put(uint16(int16(std::lround(s.right * 32767))), 2);
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

// Encodes the test signal with LAME (Debian's lame) and returns the MP3 file's bytes.
std::vector<uint8> MakeMp3(uint32 rate, uint16 channels, size_t frames, const char* options) {
    WriteSignalWav("in.wav", rate, channels, frames);
    const std::string command = std::string("lame --quiet ") + options + " in.wav out.mp3";
    const hvn::test::CommandRun run = hvn::test::RunWithin(command, std::chrono::seconds(60));
    EXPECT_TRUE(run.ended && run.status == 0) << command << " failed: is the package lame installed?";
    return ReadFile("out.mp3");
}

struct Alignment {
    long lag = 0; // decoded frame lag + i matches reference frame i
    double snrLeft = 0, snrRight = 0;
};

// The lag within +-maxLag that best matches the reference, and each channel's SNR there over
// the frames both cover.
Alignment Align(const Wave& decoded, uint32 rate, size_t frames, long maxLag, bool mono) {
    const auto ref = [&](size_t i) {
        const WaveSample s = TestSignal(i, rate);
        return mono ? WaveSample{s.left, s.left} : s;
    };
    Alignment best;
    double bestScore = -1e300;
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double score = 0;
        for (size_t i = 0; i < frames; i += 3) {
            const long j = long(i) + lag;
            if (j >= 0 && size_t(j) < decoded.size()) score += ref(i).left * decoded[size_t(j)].left;
        }
        if (score > bestScore) bestScore = score, best.lag = lag;
    }
    double signal[2] = {}, noise[2] = {};
    for (size_t i = 0; i < frames; ++i) {
        const long j = long(i) + best.lag;
        if (j < 0 || size_t(j) >= decoded.size()) continue;
        const WaveSample r = ref(i), d = decoded[size_t(j)];
        signal[0] += double(r.left) * r.left, noise[0] += double(r.left - d.left) * (r.left - d.left);
        signal[1] += double(r.right) * r.right, noise[1] += double(r.right - d.right) * (r.right - d.right);
    }
    best.snrLeft = 10 * std::log10(signal[0] / std::max(noise[0], 1e-30));
    best.snrRight = 10 * std::log10(signal[1] / std::max(noise[1], 1e-30));
    return best;
}

class MFCodecTest : public testing::Test {
protected:
    MFCodecTest() : m_engine(factories()) {
        m_engine.getCodec()->init();
        m_engine.getAudioFormat()->init();
    }

    Wave decode(const std::vector<uint8>& bytes, AudioFormat format = AudioFormat::Unspecified) {
        ByteArray reader;
        reader.create(bytes.data(), bytes.size());
        return Wave(std::move(reader), format);
    }

    IHalvernAudioFormat& formats() { return *m_engine.getAudioFormat(); }

private:
    static HalvernEngine::Factories factories() {
        HalvernEngine::Factories f;
        f.createCodec = []() -> IHalvernCodec* { return new CCodec; };
        f.createAudioFormat = []() -> IHalvernAudioFormat* { return new CAudioFormat; };
        return f;
    }

    HalvernEngine m_engine;
};

struct EncodedCase {
    const char* name;
    uint32 rate;
    uint16 channels;
    const char* lameOptions;
};

TEST_F(MFCodecTest, Mp3DecodesGaplessAtTheFileRateAndDuplicatesMono) {
    const EncodedCase cases[] = {
        {"stereo 44100", 44100, 2, "-m s -b 320 -q 0"},
        // MPEG-2 (below 32000 Hz): frames begin 0xFF 0xF3, known by their sync as MPEG-1's 0xFF 0xFB.
        {"mono 22050", 22050, 1, "-m m -V 0"},
    };
    for (const EncodedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t frames = c.rate / 2;
        const std::vector<uint8> mp3 = MakeMp3(c.rate, c.channels, frames, c.lameOptions);
        ASSERT_FALSE(mp3.empty());
        EXPECT_EQ(decode(mp3).size(), decode(mp3, AudioFormat::MP3).size());
        const Wave wave = decode(mp3, AudioFormat::MP3);
        ASSERT_FALSE(wave.empty());
        EXPECT_EQ(wave.samplingRate(), c.rate);
        // Gapless: the encoder's delay and padding are cut, so the frames line up one to one.
        EXPECT_EQ(wave.size(), frames);
        const Alignment a = Align(wave, c.rate, frames, 2048, c.channels == 1);
        EXPECT_EQ(a.lag, 0);
        EXPECT_GE(a.snrLeft, 40.0);
        EXPECT_GE(a.snrRight, 40.0);
        if (c.channels == 1) {
            for (size_t i = 0; i < wave.size(); ++i) ASSERT_EQ(wave[i].left, wave[i].right) << "frame " << i;
        }
    }
}

TEST_F(MFCodecTest, AacDecodesFromM4aAndAdtsByDetection) {
    const std::vector<uint8> m4a = ReadFile(hvn::test::DataPath("tone_stereo_32k.m4a"));
    const std::vector<uint8> adts = ReadFile(hvn::test::DataPath("tone_mono_22k.aac"));
    ASSERT_FALSE(m4a.empty());
    ASSERT_FALSE(adts.empty());

    const Wave stereo = decode(m4a);
    ASSERT_FALSE(stereo.empty());
    EXPECT_EQ(stereo.samplingRate(), 32000u);
    // The AAC frames keep the encoder's priming: at least the half second, aligned by a lag.
    EXPECT_GE(stereo.size(), 16000u);
    const Alignment s = Align(stereo, 32000, 16000, 4096, false);
    EXPECT_GE(s.snrLeft, 40.0);
    EXPECT_GE(s.snrRight, 40.0);

    // ADTS is known by its sync word (0xFFF1) and decodes as when it is named.
    ByteArray probe;
    probe.create(adts.data(), adts.size());
    EXPECT_EQ(formats().getAudioFormat(probe, {}), AudioFormat::AAC);
    EXPECT_EQ(decode(adts).size(), decode(adts, AudioFormat::AAC).size());
    // A stream of 24 kHz or less comes out at twice its rate (the decoder keeps room for SBR).
    const Wave mono = decode(adts, AudioFormat::AAC);
    ASSERT_FALSE(mono.empty());
    EXPECT_EQ(mono.samplingRate(), 44100u);
    const Alignment m = Align(mono, 44100, 11025, 8192, true);
    EXPECT_GE(m.snrLeft, 40.0);
    for (size_t i = 0; i < mono.size(); ++i) ASSERT_EQ(mono[i].left, mono[i].right) << "frame " << i;
}

TEST_F(MFCodecTest, CutAndDamagedFilesGiveWhatDecodes) {
    const std::vector<uint8> m4a = ReadFile(hvn::test::DataPath("tone_stereo_32k.m4a"));
    const std::vector<uint8> mp3 = MakeMp3(44100, 2, 22050, "-b 192");
    const size_t m4aFull = decode(m4a).size(), mp3Full = decode(mp3).size();
    struct Case {
        const char* name;
        const std::vector<uint8>& file;
        AudioFormat format;
        size_t full;
    };
    for (const Case& c : {Case{"m4a", m4a, AudioFormat::AAC, m4aFull}, Case{"mp3", mp3, AudioFormat::MP3, mp3Full}}) {
        SCOPED_TRACE(c.name);
        // Cut in the middle of the audio data: a part decodes.
        std::vector<uint8> cut(c.file.begin(), c.file.begin() + long(c.file.size() * 2 / 3));
        const Wave part = decode(cut, c.format);
        EXPECT_GT(part.size(), c.full / 3);
        EXPECT_LT(part.size(), c.full);
        // Noise over the second half: no crash, and no more than the whole.
        std::vector<uint8> damaged = c.file;
        uint32 x = 12345;
        for (size_t i = damaged.size() / 2; i < damaged.size(); ++i) damaged[i] = uint8((x = x * 1103515245 + 12345) >> 16);
        EXPECT_LE(decode(damaged, c.format).size(), c.full + 4096);
        // Cut inside the header: nothing.
        EXPECT_TRUE(decode({c.file.begin(), c.file.begin() + 20}, c.format).empty());
    }
}

// A reader that counts the bytes read from it.
class CountingReader final : public ByteArray {
public:
    using ByteArray::ByteArray;
    int64 read(void* dst, int64 pos, int64 size) override { return Count(ByteArray::read(dst, pos, size)); }
    int64 read(void* dst, int64 size) override { return Count(ByteArray::read(dst, size)); }
    int64 bytesRead = 0;

private:
    int64 Count(int64 got) {
        bytesRead += std::max<int64>(got, 0);
        return got;
    }
};

// A sound held to a number of frames stops decoding once past them: the reading stops well before
// the end of a long file, and the frames decoded so far are let go. Within its frames it decodes
// whole.
TEST_F(MFCodecTest, DecodingAtMostStopsOncePastTheFrames) {
    const size_t frames = 44100 * 4;
    const std::vector<uint8> mp3 = MakeMp3(44100, 2, frames, "-b 128");
    const std::vector<uint8> m4a = ReadFile(hvn::test::DataPath("tone_stereo_32k.m4a"));
    for (const auto& [file, format] : {std::pair{&mp3, AudioFormat::MP3}, std::pair{&m4a, AudioFormat::AAC}}) {
        SCOPED_TRACE(format == AudioFormat::MP3 ? "mp3" : "m4a");
        const size_t full = decode(*file, format).size();
        ASSERT_GT(full, 8192u);
        CountingReader reader;
        reader.create(file->data(), file->size());
        bool tooLong = false;
        {
            const test::LargestAllocation largest;
            const Wave held = formats().decodeAtMost(reader, format, full / 8, tooLong);
            EXPECT_TRUE(held.empty());
            EXPECT_LT(largest.bytes(), full * sizeof(WaveSample) / 2) << "allocated for the whole";
        }
        EXPECT_TRUE(tooLong);
        EXPECT_LT(reader.bytesRead, reader.size() / 2) << "read on to the end of the file";

        reader.create(file->data(), file->size());
        const Wave whole = formats().decodeAtMost(reader, format, full, tooLong);
        EXPECT_FALSE(tooLong);
        EXPECT_EQ(whole.size(), full);
    }
}

// A fuzzed ADTS stream at 22.05 kHz whose second frame brings SBR and parametric stereo: the
// decoder wrote and handed over twice the samples its buffer held (seen under ASan).
TEST_F(MFCodecTest, SbrAppearingInALaterFrameStaysInsideTheDecodersBuffer) {
    const std::vector<uint8> adts = ReadFile(hvn::test::DataPath("adts_sbr_from_second_frame.aac"));
    ASSERT_FALSE(adts.empty());
    const Wave wave = decode(adts, AudioFormat::AAC);
    EXPECT_LE(wave.size(), 2048u);
}

// An ID3v2.4 tag stating `stated` bytes (28 bits, synchsafe), of which `held` follow as padding.
std::vector<uint8> Id3v2Tag(uint32 stated, size_t held) {
    std::vector<uint8> tag{'I', 'D', '3', 4, 0, 0};
    for (int shift = 21; shift >= 0; shift -= 7) tag.push_back(uint8((stated >> shift) & 0x7F));
    tag.resize(tag.size() + held, 0);
    return tag;
}

// The frames a sound effect may decode to (32 MB of frames).
constexpr size_t SoundEffectFrames = (size_t{32} << 20) / sizeof(WaveSample);

// Headers that state far more than their file holds cost no allocation of what they state, decoded
// as a sound effect is (its format found from its header): an M4A track of a sample a byte (its
// list 16 bytes a sample) is refused as too long from its sample count, and an MP3 whose ID3v2 tag
// states 256 MiB decodes past it without reading it in.
TEST_F(MFCodecTest, StatedSampleListsAndTagsAreNotAllocated) {
    const std::vector<uint8> mp3 = MakeMp3(44100, 2, 22050, "-b 128");
    std::vector<uint8> taggedMp3 = Id3v2Tag(1000, 1000);
    taggedMp3.insert(taggedMp3.end(), mp3.begin(), mp3.end());
    struct Case {
        const char* name;
        std::vector<uint8> file;
        bool tooLong;
        size_t frames;
    };
    const Case cases[] = {
        {"m4a of 1 MiB one-byte samples", test::MakeMp4(test::OneByteSamples(1u << 20)), true, 0},
        {"mp3 tag stating 256 MiB", Id3v2Tag(0x0FFFFFFF, 4096), false, 0},
        {"mp3 after a tag of 1000 bytes", taggedMp3, false, decode(mp3, AudioFormat::MP3).size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray reader;
        reader.create(c.file.data(), c.file.size());
        bool tooLong = !c.tooLong;
        const test::LargestAllocation largest;
        const Wave wave = formats().decodeAtMost(reader, AudioFormat::Unspecified, SoundEffectFrames, tooLong);
        EXPECT_EQ(tooLong, c.tooLong);
        EXPECT_EQ(wave.size(), c.frames);
        EXPECT_LT(largest.bytes(), size_t{1} << 20);
    }
}

// An M4A track may list as many samples as the frames it may decode give the shortest AAC frame
// (480 frames), and one more, since the first decodes to none.
TEST_F(MFCodecTest, AnM4aTrackMayListTheSamplesItsFramesHold) {
    constexpr size_t frames = 480 * 10;
    for (const auto& [samples, refused] : {std::pair{11u, false}, std::pair{12u, true}}) {
        SCOPED_TRACE(samples);
        const std::vector<uint8> file = test::MakeMp4(test::OneByteSamples(samples));
        ByteArray reader;
        reader.create(file.data(), file.size());
        bool tooLong = !refused;
        EXPECT_TRUE(formats().decodeAtMost(reader, AudioFormat::AAC, frames, tooLong).empty());
        EXPECT_EQ(tooLong, refused);
    }
}

TEST_F(MFCodecTest, NonAudioGivesAnEmptyWave) {
    // A WAVE file handed to the codec by an explicit format is not MPEG or AAC data.
    WriteSignalWav("in.wav", 8000, 1, 800);
    const Wave wave = decode(ReadFile("in.wav"), AudioFormat::MP3);
    EXPECT_TRUE(wave.empty());
    EXPECT_EQ(wave.samplingRate(), 44100u);
    EXPECT_TRUE(decode(std::vector<uint8>(4000, 0), AudioFormat::AAC).empty());
}

TEST(MFReaderStreamTest, MovesStayInsideTheReader) {
    const uint8 bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ReaderView reader(bytes, sizeof bytes);
    MFReaderStream stream(reader);
    using namespace sys::mf;
    uint64 position = 99;
    struct Move {
        MFBYTESTREAM_SEEK_ORIGIN origin;
        int64 offset;
        uint64 expected;
    };
    for (const Move& m : {Move{msoBegin, 4, 4}, Move{msoCurrent, -7, 0}, Move{msoCurrent, 3, 3},
                          Move{msoCurrent, INT64_MAX, 10}, Move{msoBegin, -1, 0}, Move{msoBegin, 11, 10}}) {
        ASSERT_EQ(stream.Seek(m.origin, m.offset, 0, &position), S_OK);
        EXPECT_EQ(position, m.expected) << m.offset;
    }
    EXPECT_EQ(stream.Seek(static_cast<MFBYTESTREAM_SEEK_ORIGIN>(2), 0, 0, &position), E_INVALIDARG);
    ASSERT_EQ(stream.SetCurrentPosition(1000), S_OK);
    stream.GetCurrentPosition(&position);
    EXPECT_EQ(position, 10u);
    bool end = false;
    stream.IsEndOfStream(&end);
    EXPECT_TRUE(end);

    stream.SetCurrentPosition(7);
    uint8 out[8] = {};
    uint32 read = 0;
    ASSERT_EQ(stream.Read(out, 8, &read), S_OK);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(out[0], 7);
    stream.GetCurrentPosition(&position);
    EXPECT_EQ(position, 10u);
    EXPECT_EQ(stream.Read(nullptr, 1, &read), E_POINTER);

    ReaderView closed;
    MFReaderStream none(closed);
    uint32 caps = 0;
    EXPECT_EQ(none.GetCapabilities(&caps), E_HANDLE);
    EXPECT_EQ(stream.GetCapabilities(&caps), S_OK);
    EXPECT_EQ(caps, 5u);
}

// Records the results it is told about; with holdFirst, the first call waits for release(), so
// the stream's worker is busy while a test queues more reads.
class RecordingCallback final : public sys::mf::IMFAsyncCallback {
public:
    explicit RecordingCallback(bool holdFirst) : m_hold(holdFirst) {}
    sys::mf::HRESULT GetParameters(uint32*, uint32*) override { return sys::mf::E_NOTIMPL; }
    sys::mf::HRESULT Invoke(const std::shared_ptr<sys::mf::IMFAsyncResult>& result) override {
        std::unique_lock lock(m_lock);
        m_results.push_back(result);
        m_changed.notify_all();
        if (m_hold && m_results.size() == 1 &&
            !m_changed.wait_for(lock, std::chrono::seconds(60), [this] { return m_released; })) {
            ADD_FAILURE() << "the first callback was held a minute: nothing released it";
        }
        return sys::mf::S_OK;
    }
    void release() {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_changed.notify_all();
    }
    // The first n results, once there are n (within 10 s).
    std::vector<std::shared_ptr<sys::mf::IMFAsyncResult>> waitFor(size_t n) {
        std::unique_lock lock(m_lock);
        EXPECT_TRUE(m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_results.size() >= n; }))
            << "callbacks: " << m_results.size() << " of " << n;
        return m_results;
    }
    size_t count() {
        std::lock_guard lock(m_lock);
        return m_results.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::shared_ptr<sys::mf::IMFAsyncResult>> m_results;
    bool m_hold;
    bool m_released = false;
};

TEST(MFReaderStreamTest, AsynchronousReadsMoveThePositionWhenServed) {
    using namespace sys::mf;
    uint8 bytes[100];
    for (int i = 0; i < 100; ++i) bytes[i] = uint8(i);
    ReaderView reader(bytes, sizeof bytes);
    MFReaderStream stream(reader);
    ASSERT_TRUE(stream.start());
    RecordingCallback callback(true);
    uint8 first[10] = {}, second[5] = {}, third[5] = {};
    ASSERT_EQ(stream.BeginRead(first, 10, &callback, nullptr), S_OK);
    callback.waitFor(1); // served, its callback held
    uint64 position = 0;
    stream.GetCurrentPosition(&position);
    EXPECT_EQ(position, 10u);
    // Queued while the worker is busy: both read from where the stream is now.
    ASSERT_EQ(stream.BeginRead(second, 5, &callback, nullptr), S_OK);
    ASSERT_EQ(stream.BeginRead(third, 5, &callback, nullptr), S_OK);
    stream.GetCurrentPosition(&position);
    EXPECT_EQ(position, 10u);
    callback.release();
    const auto results = callback.waitFor(3);
    ASSERT_EQ(results.size(), 3u);
    uint32 read = 0;
    ASSERT_EQ(stream.EndRead(results[0], &read), S_OK);
    EXPECT_EQ(read, 10u);
    for (const auto& [result, buffer] : {std::pair{results[1], second}, std::pair{results[2], third}}) {
        ASSERT_EQ(stream.EndRead(result, &read), S_OK);
        EXPECT_EQ(read, 5u);
        EXPECT_EQ(buffer[0], 10);
        EXPECT_EQ(buffer[4], 14);
    }
    EXPECT_EQ(stream.EndRead(results[1], &read), E_FAIL); // ended already
    stream.GetCurrentPosition(&position);
    EXPECT_EQ(position, 15u);
    // The worker was woken for each of the two while it served both; a wake-up that finds the
    // queue empty does not end it, so later reads are still served.
    uint8 fourth[1] = {};
    ASSERT_EQ(stream.BeginRead(fourth, 1, &callback, nullptr), S_OK);
    ASSERT_EQ(callback.waitFor(4).size(), 4u);
    EXPECT_EQ(fourth[0], 15);
    EXPECT_EQ(stream.BeginRead(nullptr, 1, &callback, nullptr), E_POINTER);
}

TEST(MFReaderStreamTest, ARequestPendingWhenTheReaderClosesIsDroppedUntold) {
    using namespace sys::mf;
    struct ClosableReader final : ReaderView {
        using ReaderView::ReaderView;
        std::atomic<bool> open{true};
        bool isOpen() const override { return open && ReaderView::isOpen(); }
    };
    uint8 bytes[16] = {};
    ClosableReader reader(bytes, sizeof bytes);
    MFReaderStream stream(reader);
    ASSERT_TRUE(stream.start());
    RecordingCallback callback(true);
    uint8 buffer[4];
    ASSERT_EQ(stream.BeginRead(buffer, 4, &callback, nullptr), S_OK);
    callback.waitFor(1);
    ASSERT_EQ(stream.BeginRead(buffer, 4, &callback, nullptr), S_OK);
    reader.open = false;
    callback.release();
    ASSERT_EQ(stream.Close(), S_OK); // joins the worker
    EXPECT_EQ(callback.count(), 1u);
}

} // namespace mf_codec_test
} // namespace hvn
