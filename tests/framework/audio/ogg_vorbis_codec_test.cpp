// Ogg Vorbis: a tone survives encode and decode; damaged streams and failed writes are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "tests/framework/core/failing_writer.hpp"

namespace hvn {
namespace ogg_vorbis_codec_test {

using test::FailingWriter;

// 440 Hz at amplitude 0.5 on the left, silence on the right.
Wave Tone(size_t frames, uint32 rate) {
    Wave wave(frames, Arg::samplingRate = rate);
    for (size_t i = 0; i < frames; ++i) {
        wave[i].left = 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * i / rate));
    }
    return wave;
}

ByteArray Encode(const Wave& wave, int32 quality) {
    MemoryWriter writer;
    EXPECT_TRUE(AudioFormat_OggVorbis().encode(wave, writer, quality));
    return writer.takeByteArray();
}

Wave Decode(const uint8* data, size_t size) {
    ByteArray reader;
    reader.create(data, size);
    return AudioFormat_OggVorbis().decode(reader);
}

float Peak(const Wave& wave, float WaveSample::*channel) {
    float peak = 0.0f;
    for (const WaveSample& s : wave) peak = std::max(peak, std::abs(s.*channel));
    return peak;
}

TEST(OggVorbisCodec, ToneRoundTripsWithEveryFrame) {
    struct Case {
        size_t frames;
        uint32 rate;
        int32 quality;
    };
    // Lengths that are not multiples of the feeding chunk, and one shorter than any block.
    for (const Case c : {Case{66150, 44100, 50}, Case{24001, 48000, 0}, Case{1000, 22050, 100}}) {
        SCOPED_TRACE(c.frames);
        const ByteArray file = Encode(Tone(c.frames, c.rate), c.quality);
        const Wave decoded = Decode(file.data(), static_cast<size_t>(file.size()));
        ASSERT_EQ(decoded.size(), c.frames);
        EXPECT_EQ(decoded.samplingRate(), c.rate);
        EXPECT_NEAR(Peak(decoded, &WaveSample::left), 0.5f, 0.1f);
        EXPECT_LT(Peak(decoded, &WaveSample::right), 0.05f);
    }
}

TEST(OggVorbisCodec, WritesTheEncoderComment) {
    const ByteArray file = Encode(Tone(4410, 44100), 50);
    const std::string_view bytes(reinterpret_cast<const char*>(file.data()), static_cast<size_t>(file.size()));
    EXPECT_NE(bytes.find("ENCODER=Halvern"), std::string_view::npos);
    EXPECT_EQ(bytes.substr(0, 4), "OggS");
}

TEST(OggVorbisCodec, AGivenSerialAndCommentsGiveTheSameBytesEachTime) {
    const Array<std::string> comments{"LOOPSTART=100", "LOOPLENGTH=4000"};
    std::string first;
    for (int run = 0; run < 2; ++run) {
        MemoryWriter writer;
        ASSERT_TRUE(AudioFormat_OggVorbis().encode(Tone(4410, 44100), writer, 50, 1234, comments));
        const ByteArray file = writer.takeByteArray();
        const std::string bytes(reinterpret_cast<const char*>(file.data()), static_cast<size_t>(file.size()));
        EXPECT_NE(bytes.find("LOOPSTART=100"), std::string::npos);
        EXPECT_NE(bytes.find("LOOPLENGTH=4000"), std::string::npos);
        EXPECT_EQ(Decode(file.data(), static_cast<size_t>(file.size())).size(), 4410u);
        if (run == 0) {
            first = bytes;
        } else {
            EXPECT_EQ(bytes, first);
        }
    }
}

TEST(OggVorbisCodec, EncodeRefusals) {
    AudioFormat_OggVorbis codec;
    MemoryWriter writer;
    EXPECT_FALSE(codec.encode(Wave(), writer, 50));
    EXPECT_FALSE(codec.encode(Tone(4410, 1000000), writer, 50)); // a rate no mode covers
    EXPECT_EQ(writer.size(), 0);
    for (int64 capacity : {0, 100, 5000}) {
        FailingWriter full(capacity);
        EXPECT_FALSE(codec.encode(Tone(44100, 44100), full, 50)) << capacity;
    }
}

TEST(OggVorbisCodec, DamagedStreamsGiveAnEmptyWave) {
    const ByteArray file = Encode(Tone(44100, 44100), 50);
    const size_t size = static_cast<size_t>(file.size());
    for (size_t cut : {size_t{0}, size_t{27}, size_t{200}, size / 2, size - 1}) {
        EXPECT_TRUE(Decode(file.data(), cut).empty()) << "cut at " << cut;
    }
    // Garbage in the audio pages: whatever decodes, nothing crashes or overruns.
    std::vector<uint8> damaged(file.data(), file.data() + size);
    for (size_t i = size / 3; i < size; i += 97) damaged[i] ^= 0x5A;
    const Wave wave = Decode(damaged.data(), damaged.size());
    EXPECT_LE(wave.size(), 44100u);

    ByteArray closed;
    EXPECT_TRUE(AudioFormat_OggVorbis().decode(closed).empty());
}

} // namespace ogg_vorbis_codec_test
} // namespace hvn
