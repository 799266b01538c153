// WAVE files: the accepted encodings, the refused ones, and what encode writes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "framework/audio/audio_format_wave.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/binary_writer.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/core/text/unicode.hpp"

namespace hvn {
namespace wave_codec_test {

using Bytes = std::vector<uint8>;

// Appends the bare characters, with no length and no terminator, so a four-letter chunk name takes
// exactly four bytes.
void Put(Bytes& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }
// Writes the low byte first, as RIFF files store numbers. The casts drop whatever lies above bit
// 15, which lets Put32 pass its whole value for the low half.
void Put16(Bytes& out, uint32 v) {
    out.push_back(uint8(v));
    out.push_back(uint8(v >> 8));
}
// Low half first, then the high half: 0x3F000000 goes out as 00 00 00 3F.
void Put32(Bytes& out, uint32 v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

// The parts of a file that Build puts together. The defaults describe 16-bit stereo PCM at 44100
// Hz, so a test sets only the fields its case is about, and nothing here stops it from setting
// fields that contradict each other.
struct WaveFile {
    uint16 tag = 1;
    uint16 channels = 2;
    uint32 rate = 44100;
    uint16 bits = 16;
    // Counts only while `extension` is empty; otherwise Build works out the chunk's size from the
    // extension.
    uint32 fmtSize = 16;
    Bytes extension; // written after the first 16 bytes of "fmt " (else fmtSize - 16 bytes of 0xEE)
    Bytes before;    // chunks ahead of "fmt "
    Bytes data;
    int64 statedDataSize = -1; // -1: the real size
};

// Lays the file out as the RIFF header, the chunks of `before`, "fmt " and "data". No pad byte
// follows a chunk of odd size, so a test that puts one in `before` gets the next chunk at an odd
// offset.
Bytes Build(const WaveFile& f) {
    Bytes out;
    Put(out, "RIFF");
    // The RIFF size stays 0. Tests below expect frames from such files, so the decoder must go by
    // the chunks and not by this field.
    Put32(out, 0);
    Put(out, "WAVE");
    out.insert(out.end(), f.before.begin(), f.before.end());
    Put(out, "fmt ");
    // With the 24 bytes that Extensible returns, the chunk states 40 bytes, whatever fmtSize says.
    Put32(out, f.extension.empty() ? f.fmtSize : 16 + uint32(f.extension.size()));
    Put16(out, f.tag);
    Put16(out, f.channels);
    Put32(out, f.rate);
    // Bytes per second, then bytes per frame on the next line: 22050 Hz mono at 24 bits gives
    // 66150 and 3.
    Put32(out, f.rate * f.channels * f.bits / 8);
    Put16(out, f.channels * f.bits / 8);
    Put16(out, f.bits);
    out.insert(out.end(), f.extension.begin(), f.extension.end());
    // The filler starts where the 16 fixed bytes end: an fmtSize of 18 adds two bytes of 0xEE, one
    // of 16 adds none.
    for (uint32 i = 16; f.extension.empty() && i < f.fmtSize; ++i) out.push_back(0xEE);
    Put(out, "data");
    // A size stated by the test may disagree with the bytes that follow, which is how a file cut
    // short is made.
    Put32(out, f.statedDataSize < 0 ? uint32(f.data.size()) : uint32(f.statedDataSize));
    out.insert(out.end(), f.data.begin(), f.data.end());
    return out;
}

// WAVE_FORMAT_EXTENSIBLE's extension as ffmpeg writes it: 22 bytes, the valid bits, the channel
// mask and the subformat GUID of `tag` (KSDATAFORMAT_SUBTYPE_PCM for 1, _IEEE_FLOAT for 3).
Bytes Extensible(uint16 validBits, uint32 tag) {
    // The 22 counts the bytes after this field: 2 of valid bits, 4 of channel mask and 16 of GUID,
    // so the whole extension is 24 bytes long.
    Bytes out;
    Put16(out, 22);
    Put16(out, validBits);
    Put32(out, 3); // front left and right
    // The GUID's first four bytes carry the format tag; the twelve after it are the same for each
    // tag, and a change in them makes the subformat unknown.
    Put32(out, tag);
    for (const uint8 b : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) out.push_back(b);
    return out;
}

// Each call reads from the start through a reader of its own. A refusal shows only as an empty
// Wave, so tests that need the reason ask statedLength instead.
Wave Decode(const Bytes& bytes) {
    ByteArray reader;
    reader.create(bytes.data(), bytes.size());
    return AudioFormat_WAVE().decode(reader);
}

// Each case holds a single frame. A mono case stores one sample and expects it on both channels.
TEST(WaveDecode, IntegerAndFloatEncodings) {
    struct Case {
        const char* what;
        uint16 tag, channels, bits;
        Bytes data;
        float left, right;
    };
    Bytes floats;
    Put32(floats, 0x3F000000); // 0.5
    Put32(floats, 0xBF800000); // -1.0
    Bytes doubles;
    // A 64-bit sample has its low word first, so the zero word comes ahead of the one with sign
    // and exponent.
    Put32(doubles, 0);
    Put32(doubles, 0xBFD00000); // -0.25
    // G.711 bytes and the 16-bit values ffmpeg decodes them to: silence, the loudest, one step.
    const float g711 = 1 / 32768.0f;
    // 8-bit samples are unsigned: byte / 127.5 - 1 takes 0 to -1, 255 to 1 and 128 to about 0.004.
    // The 24-bit values are expected at 16-bit precision, cut toward zero: 8388607 / 256 gives
    // 32767, and -1 / 256 gives 0.
    const Case cases[] = {
        {"8-bit 0x80 is not quite 0", 1, 1, 8, {0x80}, float(128 / 127.5 - 1), float(128 / 127.5 - 1)},
        {"8-bit stereo", 1, 2, 8, {0x00, 0xFF}, -1.0f, 1.0f},
        {"16-bit mono to both", 1, 1, 16, {0x00, 0x80}, -1.0f, -1.0f},
        {"24-bit largest", 1, 1, 24, {0xFF, 0xFF, 0x7F}, 32767 / 32768.0f, 32767 / 32768.0f},
        {"24-bit smallest", 1, 2, 24, {0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF}, -1.0f, 0.0f},
        {"32-bit integer", 1, 2, 32, {0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x80}, 0.5f, -1.0f},
        {"float stereo", 3, 2, 32, floats, 0.5f, -1.0f},
        {"double mono", 3, 1, 64, doubles, -0.25f, -0.25f},
        {"mu-law silence and the loudest", 7, 2, 8, {0xFF, 0x00}, 0.0f, -32124 * g711},
        {"mu-law", 7, 2, 8, {0x80, 0x55}, 32124 * g711, -716 * g711},
        {"A-law smallest and loudest", 6, 2, 8, {0xD5, 0x2A}, 8 * g711, -32256 * g711},
        {"A-law", 6, 2, 8, {0x00, 0xFF}, -5504 * g711, 848 * g711},
    };
    for (const Case& c : cases) {
        WaveFile f;
        f.tag = c.tag;
        f.channels = c.channels;
        f.bits = c.bits;
        // Differs from the 44100 Hz that an empty Wave reports, so the check below shows that the
        // rate came from the header.
        f.rate = 22050;
        f.data = c.data;
        const Wave wave = Decode(Build(f));
        ASSERT_EQ(wave.size(), 1u) << c.what;
        EXPECT_EQ(wave.samplingRate(), 22050u) << c.what;
        EXPECT_FLOAT_EQ(wave[0].left, c.left) << c.what;
        EXPECT_FLOAT_EQ(wave[0].right, c.right) << c.what;
    }
}

TEST(WaveDecode, ChunksAreSearchedAndExtraFormatBytesSkipped) {
    WaveFile f;
    f.fmtSize = 18; // a PCM format's cbSize, and one byte more
    Put(f.before, "LIST");
    Put32(f.before, 3); // odd size: no pad byte
    Put(f.before, "abc");
    // Seven bytes at four to a frame: one whole frame, 0x4000 and 0xC000 (16384 and -16384 of
    // 32768), and three bytes left over.
    f.data = {0x00, 0x40, 0x00, 0xC0, 0x01, 0x00, 0x02};
    const Wave wave = Decode(Build(f));
    ASSERT_EQ(wave.size(), 1u) << "the partial frame is ignored";
    EXPECT_FLOAT_EQ(wave[0].left, 0.5f);
    EXPECT_FLOAT_EQ(wave[0].right, -0.5f);
}

// ffmpeg writes 24-bit, 32-bit and float files as WAVE_FORMAT_EXTENSIBLE: its subformat is the
// format the samples are in.
TEST(WaveDecode, ExtensibleFilesPlayTheirSubformat) {
    Bytes floats;
    Put32(floats, 0x3F000000); // 0.5
    Put32(floats, 0xBF800000); // -1.0
    struct Case {
        const char* what;
        uint16 bits;
        uint32 subformat;
        Bytes data;
        float left, right;
    };
    const Case cases[] = {
        {"float", 32, 3, floats, 0.5f, -1.0f},
        {"16-bit", 16, 1, {0x00, 0x40, 0x00, 0xC0}, 0.5f, -0.5f},
        {"24-bit", 24, 1, {0x00, 0x00, 0x40, 0x00, 0x00, 0xC0}, 0.5f, -0.5f},
    };
    for (const Case& c : cases) {
        WaveFile f;
        // 0xFFFE marks the file as extensible; the format of the samples then stands in the
        // extension.
        f.tag = 0xFFFE;
        f.bits = c.bits;
        f.extension = Extensible(c.bits, c.subformat);
        f.data = c.data;
        const Bytes file = Build(f);
        const Wave wave = Decode(file);
        ASSERT_EQ(wave.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(wave[0].left, c.left) << c.what;
        EXPECT_FLOAT_EQ(wave[0].right, c.right) << c.what;
        ByteArray reader;
        reader.create(file.data(), file.size());
        const std::optional<AudioStatedLength> stated = AudioFormat_WAVE().statedLength(reader);
        ASSERT_TRUE(stated.has_value()) << c.what;
        EXPECT_EQ(stated->frames, 1u) << c.what;
        // An empty `damage` means that the headers describe something playable; the refused
        // formats in the next test put their line there.
        EXPECT_TRUE(stated->damage.empty()) << c.what;
    }
}

// A format that is not played is named by what it is, from its headers, before anything is
// decoded (the line its sound's refusal gives, after the file's name); the decode says it too.
TEST(WaveDecode, FormatsNotPlayedAreNamed) {
    struct Case {
        WaveFile file;
        const char32_t* line;
    };
    // The 64 bytes of data make sure that a refusal comes from the format and not from a lack of
    // samples.
    const auto with = [](uint16 tag, uint16 channels, uint16 bits) {
        WaveFile f;
        f.tag = tag;
        f.channels = channels;
        f.bits = bits;
        f.data = Bytes(64, 0x11);
        return f;
    };
    WaveFile adpcmExtensible = with(0xFFFE, 2, 4);
    adpcmExtensible.extension = Extensible(4, 0x11);
    WaveFile unknownExtensible = with(0xFFFE, 2, 16);
    unknownExtensible.extension = Extensible(16, 1);
    // The GUID still begins with 1, the PCM tag, so this case fails if only the tag is compared
    // and the other twelve bytes are ignored.
    unknownExtensible.extension.back() = 0; // not the base GUID
    const Case cases[] = {
        {with(0x11, 1, 4), U"WAVE format 0x0011 (IMA ADPCM) is not played"},
        {with(0x02, 2, 4), U"WAVE format 0x0002 (MS ADPCM) is not played"},
        {with(0x1234, 2, 16), U"WAVE format 0x1234 is not played"},
        {adpcmExtensible, U"WAVE format 0x0011 (IMA ADPCM) is not played"},
        {unknownExtensible, U"WAVE_FORMAT_EXTENSIBLE of an unknown subformat is not played"},
        {with(1, 6, 16), U"WAVE of 6 channels is not played"},
        {with(1, 2, 12), U"WAVE PCM of 12 bits is not played"},
        {with(3, 2, 16), U"WAVE float of 16 bits is not played"},
        {with(7, 1, 16), U"WAVE mu-law of 16 bits is not played"},
    };
    // Held as finished bytes because the RF64 file is made by overwriting the first four of them,
    // which WaveFile has no field for.
    std::vector<std::pair<Bytes, const char32_t*>> files;
    for (const Case& c : cases) files.emplace_back(Build(c.file), c.line);
    Bytes rf64 = Build(with(1, 2, 16));
    std::memcpy(rf64.data(), "RF64", 4);
    files.emplace_back(rf64, U"RF64 WAVE is not played");
    for (const auto& [file, line] : files) {
        SCOPED_TRACE(Unicode::ToUTF8(line));
        ByteArray reader;
        reader.create(file.data(), file.size());
        const std::optional<AudioStatedLength> stated = AudioFormat_WAVE().statedLength(reader);
        ASSERT_TRUE(stated.has_value());
        EXPECT_EQ(std::u32string(stated->damage), line);
        EXPECT_EQ(stated->frames, 0u);
        // statedLength must put the reader back at the start, since the decode on the next line
        // uses the same reader.
        EXPECT_EQ(reader.getPos(), 0);
        EXPECT_TRUE(AudioFormat_WAVE().decode(reader).empty());
    }
}

TEST(WaveDecode, RefusedFilesGiveAnEmptyWave) {
    const auto refused = [](WaveFile f) { return Build(f); };
    WaveFile base;
    base.data = {1, 2, 3, 4};
    std::vector<std::pair<const char*, Bytes>> cases;
    {
        WaveFile f = base;
        f.channels = 3;
        f.bits = 8;
        // One whole frame of three 8-bit channels, so the channel count alone is at fault.
        f.data = {1, 2, 3};
        cases.push_back({"three channels", refused(f)});
    }
    {
        WaveFile f = base;
        f.bits = 4;
        cases.push_back({"zero block size", refused(f)});
    }
    {
        WaveFile f = base;
        f.bits = 12;
        cases.push_back({"12-bit", refused(f)});
    }
    Bytes notWave = Build(base);
    // Offset 8 is the form type, after "RIFF" and the size.
    std::memcpy(notWave.data() + 8, "WEBP", 4);
    cases.push_back({"RIFF but not WAVE", notWave});
    Bytes noData = Build(base);
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format: the file ends just where "data"
    // would begin.
    noData.resize(36);
    cases.push_back({"no data chunk", noData});
    // The first 20 bytes end right after the size of "fmt ", before any of its fields.
    cases.push_back({"truncated header", Bytes(noData.begin(), noData.begin() + 20)});
    Bytes dataFirst;
    Put(dataFirst, "RIFF");
    Put32(dataFirst, 0);
    Put(dataFirst, "WAVE");
    Put(dataFirst, "data");
    Put32(dataFirst, 0);
    cases.push_back({"data before fmt", dataFirst});
    for (const auto& [what, bytes] : cases) {
        const Wave wave = Decode(bytes);
        EXPECT_TRUE(wave.empty()) << what;
        // A refused file gives the default rate, also where no rate could be read, as in the file
        // whose data comes first.
        EXPECT_EQ(wave.samplingRate(), 44100u) << what;
    }
}

TEST(WaveDecode, StatedDataBeyondTheFileIsCutToWhatIsThere) {
    WaveFile f;
    f.data = {0, 0x40, 0, 0x40};
    // Nearly 2 GiB stated over four real bytes, which are one frame of 16-bit stereo.
    f.statedDataSize = 0x7FFFFFF0;
    const Wave wave = Decode(Build(f));
    EXPECT_EQ(wave.size(), 1u);
}

// NaN and infinities would turn every mix they join into NaN: they decode as silence, on each
// channel alone, and finite neighbours (the largest float included) keep their values.
TEST(WaveDecode, NonFiniteFloatSamplesBecomeSilence) {
    // With all exponent bits set, a nonzero mantissa is a NaN and a zero one an infinity; the top
    // bit is the sign. kMax lies one below kInf, so a test for non-finite values that reaches one
    // too far would lose it.
    constexpr uint32 kNaN = 0x7FC00000, kNegNaN = 0xFFC00001, kInf = 0x7F800000, kNegInf = 0xFF800000,
                     kMax = 0x7F7FFFFF, kHalf = 0x3F000000;
    struct Case {
        const char* what;
        uint16 channels;
        std::vector<uint32> words;
        std::vector<WaveSample> expected;
    };
    const float max = std::numeric_limits<float>::max();
    const Case cases[] = {
        {"stereo, NaN left", 2, {kNaN, kHalf, kHalf, kHalf}, {{0.0f, 0.5f}, {0.5f, 0.5f}}},
        {"stereo, infinity right", 2, {kHalf, kInf, kNegInf, kNegNaN}, {{0.5f, 0.0f}, {0.0f, 0.0f}}},
        {"stereo, largest float kept", 2, {kMax, kHalf}, {{max, 0.5f}}},
        {"mono", 1, {kNaN, kHalf, kNegInf, kMax}, {{0, 0}, {0.5f, 0.5f}, {0, 0}, {max, max}}},
    };
    for (const Case& c : cases) {
        WaveFile f;
        f.tag = 3;
        f.bits = 32;
        f.channels = c.channels;
        // The words go in as integers, so each NaN keeps its exact bits.
        for (uint32 w : c.words) Put32(f.data, w);
        const Wave wave = Decode(Build(f));
        ASSERT_EQ(wave.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < wave.size(); ++i) {
            // A NaN equals nothing, itself included, so one that slipped through fails here.
            EXPECT_EQ(wave[i].left, c.expected[i].left) << c.what << " frame " << i;
            EXPECT_EQ(wave[i].right, c.expected[i].right) << c.what << " frame " << i;
        }
    }
}

// Expects the encode to succeed, so tests of a refusal call the codec directly.
Bytes Encode(const Wave& wave, WAVESampleFormat format) {
    MemoryWriter writer;
    EXPECT_TRUE(AudioFormat_WAVE().encode(wave, writer, format));
    ByteArray bytes = writer.takeByteArray();
    return Bytes(bytes.data(), bytes.data() + bytes.size());
}

TEST(WaveEncode, HeaderAndIntegerSamples) {
    Wave wave(size_t{3}, Arg::samplingRate = 8000);
    wave[0] = {-1.0f, 1.0f};
    wave[1] = {0.0f, 0.5f};
    wave[2] = {2.0f, -2.0f}; // beyond full scale: wraps, no clipping
    const Bytes u8 = Encode(wave, WAVESampleFormat::Unsigned8);
    ASSERT_EQ(u8.size(), 44u + 6u);
    EXPECT_EQ(std::string(u8.begin(), u8.begin() + 4), "RIFF");
    // The RIFF size leaves out its own first 8 bytes: 36 more of header and 6 of data make 42,
    // which fits the lowest byte.
    EXPECT_EQ(u8[4], 6 + 36);
    EXPECT_EQ(u8[20], 1) << "PCM tag";
    EXPECT_EQ(u8[22], 2) << "stereo";
    EXPECT_EQ(u8[24] | (u8[25] << 8), 8000);
    EXPECT_EQ(u8[28] | (u8[29] << 8), 16000);
    EXPECT_EQ(u8[32], 2);
    EXPECT_EQ(u8[34], 8);
    EXPECT_EQ(u8[40], 6);
    // Left and right alternate. Beyond full scale only the low eight bits stay: 383 becomes 127,
    // and -127 becomes 0x81.
    EXPECT_EQ(Bytes(u8.begin() + 44, u8.end()), (Bytes{0, 255, 127, 191, uint8(383), 0x81}));

    const Bytes s16 = Encode(wave, WAVESampleFormat::Signed16);
    // Counts samples, not frames, so at(4) is the left of frame 2. The cast to int16 brings the
    // sign back.
    const auto at = [&](size_t i) { return int16(s16[44 + 2 * i] | (s16[45 + 2 * i] << 8)); };
    // The scale is 32767 both ways, so -1.0 does not reach -32768.
    EXPECT_EQ(at(0), -32767);
    EXPECT_EQ(at(1), 32767);
    EXPECT_EQ(at(2), 0);
    // 2.0 * 32767 is 65534, which reads as -2 in 16 signed bits.
    EXPECT_EQ(at(4), int16(65534)) << "2.0 wraps";
}

TEST(WaveEncode, RoundTrips) {
    Wave wave(size_t{20000}, Arg::samplingRate = 48000);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = {float(i % 200) / 100.0f - 1.0f, 0.3f};
    const Wave floats = Decode(Encode(wave, WAVESampleFormat::Float32));
    ASSERT_EQ(floats.size(), wave.size());
    EXPECT_EQ(floats.samplingRate(), 48000u);
    // Float samples must come back bit for bit, so the bytes are compared with no tolerance.
    EXPECT_EQ(std::memcmp(floats.data(), wave.data(), wave.size() * sizeof(WaveSample)), 0);
    const Wave shorts = Decode(Encode(wave, WAVESampleFormat::Signed16));
    ASSERT_EQ(shorts.size(), wave.size()) << "written in two blocks, 16384 + the rest";
    // The first and last frames, and those on either side of the border between the two blocks.
    for (size_t i : {size_t{0}, size_t{16383}, size_t{16384}, size_t{19999}}) {
        // Encoding multiplies by 32767 and drops the fraction, decoding divides by 32768, so the
        // value shrinks a little: frame 16383 holds 0.83, is stored as 27196 (from 27196.6) and
        // comes back as about 0.82996.
        EXPECT_FLOAT_EQ(shorts[i].left, std::trunc(wave[i].left * 32767.0f) / 32768.0f) << i;
    }
}

TEST(WaveEncode, NothingForAnEmptyWaveOrAClosedWriter) {
    MemoryWriter memory;
    EXPECT_FALSE(AudioFormat_WAVE().encode(Wave(), memory, WAVESampleFormat::Float32));
    // Not even a header may be written for an empty Wave.
    EXPECT_EQ(memory.size(), 0);
    BinaryWriter closed;
    EXPECT_FALSE(AudioFormat_WAVE().encode(Wave(size_t{1}), closed, WAVESampleFormat::Signed16));
}

} // namespace wave_codec_test
} // namespace hvn
