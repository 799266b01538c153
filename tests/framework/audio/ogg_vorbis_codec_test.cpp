// Ogg Vorbis: a tone survives encode and decode; damaged streams, codebooks libvorbis cannot
// decode with, and failed writes are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>
#include <string>
#include <string_view>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "tests/framework/audio/ogg_memory_source.hpp"
#include "tests/framework/audio/ogg_setup_patch.hpp"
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

// The file with its last page's granule position (the stated length) raised by `more` frames.
std::vector<uint8> StatingMore(const ByteArray& file, int64 more) {
    std::vector<uint8> bytes(file.data(), file.data() + file.size());
    const bool found = test::ForEachOggPage(bytes, [&](const test::OggPageBytes& page) {
        if ((page.header[5] & 0x04) == 0) return false; // not the end-of-stream page
        int64 granule = 0;
        std::memcpy(&granule, page.header + 6, 8);
        granule += more;
        std::memcpy(page.header + 6, &granule, 8);
        page.setChecksum();
        return true;
    });
    EXPECT_TRUE(found) << "no end-of-stream page";
    return bytes;
}

using test::MemorySource;

// The check of a file before libvorbisfile opens it.
std::string SetupFault(const std::vector<uint8>& bytes) {
    bool leftInPlace = false;
    std::string fault = test::VorbisFault(bytes, nullptr, &leftInPlace);
    EXPECT_TRUE(leftInPlace) << "the check leaves the stream where it was";
    return fault;
}

// The frames libvorbisfile decodes from the file, read straight through: a raised stated length
// also lets through the end of the last block that the true length had cut off.
size_t DecodableFrames(const std::vector<uint8>& bytes) {
    MemorySource source{bytes};
    OggVorbis_File file;
    if (ov_open_callbacks(&source, &file, nullptr, 0, MemorySource::Callbacks) != 0) return 0;
    const int frameBytes = 2 * ov_info(&file, -1)->channels;
    size_t frames = 0;
    char pcm[4096];
    int link = 0;
    for (long got; (got = ov_read(&file, pcm, sizeof pcm, 0, 2, 1, &link)) > 0;) frames += static_cast<size_t>(got / frameBytes);
    ov_clear(&file);
    return frames;
}

// The file with the sampling rate its identification header states changed (the packets decode
// the same at any stated rate).
std::vector<uint8> StatingRate(std::vector<uint8> bytes, uint32 rate) {
    const bool found = test::ForEachOggPage(bytes, [&](const test::OggPageBytes& page) {
        if (page.bodyLength < 16 || std::memcmp(page.body, "\x01vorbis", 7) != 0) return false;
        std::memcpy(page.body + 12, &rate, 4);
        page.setChecksum();
        return true;
    });
    EXPECT_TRUE(found) << "no identification header";
    return bytes;
}

// A stream that decodes fewer frames than its last page states plays its frames and a silent tail
// up to the stated length, when the tail is under a second (of at most the highest rate played,
// whatever rate the header states); a longer shortfall is damage.
TEST(OggVorbisCodec, AShortfallUnderASecondIsPaddedWithSilence) {
    struct Case {
        uint32 rate;
        size_t shortfall;
        bool plays;
        uint32 statedRate = 0; // the header's rate when not 0
    };
    constexpr uint32 kMax = Wave::MaxSamplingRate;
    const Case cases[] = {
        {44100, 0, true},      {44100, 1, true},     {44100, 44099, true}, {44100, 44100, false},
        {44100, 500000, false}, {22050, 22049, true}, {22050, 22050, false},
        {44100, kMax - 1, true, 1000000}, {44100, kMax, false, 1000000},
    };
    for (const Case c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz stated as " << c.statedRate << ", " << c.shortfall
                                        << " frames short");
        // Pages enough that the last one's granule position alone states the length (libvorbisfile
        // measures a stream of one audio page by its packets).
        const size_t frames = 8 * size_t{c.rate};
        const ByteArray file = Encode(Tone(frames, c.rate), 50);
        const Wave whole = Decode(file.data(), static_cast<size_t>(file.size()));
        ASSERT_EQ(whole.size(), frames);
        // What decodes once the stated length no longer cuts the last block short.
        const size_t decodable = DecodableFrames(StatingMore(file, 10 * int64{c.rate}));
        ASSERT_GE(decodable, frames);
        ASSERT_LT(decodable, frames + c.rate) << "the last block is under a second";
        std::vector<uint8> stating = StatingMore(file, static_cast<int64>(decodable - frames + c.shortfall));
        if (c.statedRate != 0) stating = StatingRate(std::move(stating), c.statedRate);
        ASSERT_EQ(DecodableFrames(stating), decodable);
        const Wave decoded = Decode(stating.data(), stating.size());
        if (!c.plays) {
            EXPECT_TRUE(decoded.empty());
            continue;
        }
        ASSERT_EQ(decoded.size(), decodable + c.shortfall);
        EXPECT_EQ(decoded.samplingRate(), c.statedRate != 0 ? c.statedRate : c.rate);
        for (size_t i = 0; i < whole.size(); ++i) {
            ASSERT_EQ(decoded[i].left, whole[i].left) << "frame " << i;
            ASSERT_EQ(decoded[i].right, whole[i].right) << "frame " << i;
        }
        for (size_t i = decodable; i < decoded.size(); ++i) {
            ASSERT_EQ(decoded[i].left, 0.0f) << "frame " << i;
            ASSERT_EQ(decoded[i].right, 0.0f) << "frame " << i;
        }
    }
}

// A codebook of no dimensions makes libvorbis divide by zero or loop forever once it decodes audio,
// and one whose code lengths form no code is decoded with books left unmade: such files are
// refused before decoding, whichever book it is, also in a later link of a chain.
TEST(OggVorbisCodec, CodebooksWithoutSizeAreRefused) {
    // Links of a chain have serials of their own.
    const auto encode = [](uint32 serial) {
        MemoryWriter writer;
        EXPECT_TRUE(AudioFormat_OggVorbis().encode(Tone(4410, 44100), writer, 50, serial, {}));
        const ByteArray bytes = writer.takeByteArray();
        return std::vector<uint8>(bytes.data(), bytes.data() + bytes.size());
    };
    const std::vector<uint8> good = encode(1), other = encode(2);
    const auto chain = [](std::vector<uint8> first, const std::vector<uint8>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    EXPECT_EQ(SetupFault(good), "");
    EXPECT_EQ(SetupFault(chain(good, other)), "");
    struct Case {
        test::CodebookDamage damage;
        test::WhichCodebook which;
        const char* fault;
    };
    const Case cases[] = {
        {test::CodebookDamage::NoDimensions, test::WhichCodebook::First, "a codebook has no dimensions"},
        {test::CodebookDamage::NoCode, test::WhichCodebook::Last, "a codebook's code lengths do not form a code"},
        // No entries leaves the book's lengths to be read as what follows it.
        {test::CodebookDamage::NoEntries, test::WhichCodebook::First, "the setup header is damaged"},
    };
    for (const auto& [damage, which, fault] : cases) {
        std::vector<uint8> bad = other;
        ASSERT_TRUE(test::DamageCodebook(bad, damage, which));
        // Bytes that begin no page before the setup header's page: libvorbisfile steps over them.
        std::vector<uint8> junk = bad;
        ASSERT_TRUE(test::InsertBeforeSetupPage(junk, "no page here"));
        for (const auto& file : {bad, junk}) {
            EXPECT_EQ(SetupFault(file), fault);
            EXPECT_EQ(SetupFault(chain(good, file)), fault);
            EXPECT_TRUE(Decode(file.data(), file.size()).empty()) << fault;
        }
    }
}

// Rises of the left channel from below -0.2 to above 0.2 in frames [from, to): a tone's periods,
// whatever noise the coding adds near zero.
size_t Crossings(const Wave& wave, size_t from, size_t to) {
    size_t n = 0;
    bool low = false;
    for (size_t i = from; i < to; ++i) {
        if (wave[i].left < -0.2f) low = true;
        if (low && wave[i].left > 0.2f) {
            ++n;
            low = false;
        }
    }
    return n;
}

// A chain whose links differ in rate plays each link for its own length, at the first link's rate:
// two seconds of a 440 Hz tone at 8 kHz and two at 48 kHz are four seconds of 440 Hz, either way
// round (played at one rate they were 14 s at 8 kHz, or 2.3 s at 48 kHz, at the wrong pitch). Noise
// on the right gives each link pages of audio after its first, as a real sound has.
TEST(OggVorbisCodec, AChainsLinksPlayAtTheFirstLinksRate) {
    const auto link = [](uint32 rate, uint32 serial) {
        Wave wave = Tone(2 * rate, rate);
        uint32 noise = serial;
        for (WaveSample& frame : wave) {
            noise = noise * 1664525u + 1013904223u;
            frame.right = static_cast<float>(noise >> 8) / 16777216.0f - 0.5f;
        }
        MemoryWriter writer;
        EXPECT_TRUE(AudioFormat_OggVorbis().encode(wave, writer, 50, static_cast<int32>(serial), {}));
        const ByteArray bytes = writer.takeByteArray();
        return std::vector<uint8>(bytes.data(), bytes.data() + bytes.size());
    };
    for (const auto& [first, second] : {std::pair<uint32, uint32>{8000, 48000}, {48000, 8000}}) {
        SCOPED_TRACE(testing::Message() << first << " Hz then " << second << " Hz");
        std::vector<uint8> chain = link(first, 1);
        const std::vector<uint8> more = link(second, 2);
        chain.insert(chain.end(), more.begin(), more.end());
        const Wave wave = Decode(chain.data(), chain.size());
        ASSERT_EQ(wave.size(), 4u * first);
        EXPECT_EQ(wave.samplingRate(), first);
        for (const size_t from : {size_t{0}, size_t{2 * first}}) {
            const size_t crossings = Crossings(wave, from + first / 2, from + 2 * first);
            EXPECT_NEAR(static_cast<double>(crossings), 1.5 * 440.0, 3.0) << "the link from frame " << from;
        }
        ByteArray reader;
        reader.create(chain.data(), chain.size());
        const std::optional<AudioStatedLength> stated = AudioFormat_OggVorbis().statedLength(reader);
        ASSERT_TRUE(stated.has_value());
        EXPECT_EQ(stated->frames, 4u * first);
    }
}

// libvorbisfile opens a chain past a first link whose audio is one page, as a short sound's is:
// each link of half a second of tone plays in its turn all the same (else the first were lost and
// the second played in its place, its own time silent).
TEST(OggVorbisCodec, AChainsFirstLinkOfOnePagePlays) {
    std::vector<uint8> chain;
    for (const int32 serial : {1, 2}) {
        MemoryWriter writer;
        ASSERT_TRUE(AudioFormat_OggVorbis().encode(Tone(4000, 8000), writer, 50, serial, {}));
        const ByteArray bytes = writer.takeByteArray();
        const std::string_view link(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        size_t pages = 0;
        for (size_t at = link.find("OggS"); at != std::string_view::npos; at = link.find("OggS", at + 4)) ++pages;
        ASSERT_EQ(pages, 3u) << "its headers' two pages and one of audio";
        chain.insert(chain.end(), bytes.data(), bytes.data() + bytes.size());
    }
    const Wave wave = Decode(chain.data(), chain.size());
    ASSERT_EQ(wave.size(), 8000u);
    for (const size_t from : {size_t{0}, size_t{4000}}) {
        EXPECT_NEAR(static_cast<double>(Crossings(wave, from + 1000, from + 4000)), 0.375 * 440.0, 3.0)
            << "the link from frame " << from;
    }
}

} // namespace ogg_vorbis_codec_test
} // namespace hvn
