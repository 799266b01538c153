// The audio-format registry: detection by header, then by extension, and decoding through it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_test_engine.hpp"
#include "framework/audio/iaudio_format.hpp"
#include "framework/core/io/byte_array.hpp"
#include "framework/core/io/memory_writer.hpp"
#include "framework/core/text/unicode.hpp"
#include "tests/support/scratch_subfolder.hpp"

namespace hvn {
namespace audio_format_test {

// Names the format of hand-made sound headers through the engine's registry, then encodes short
// waves and reads them back from memory and from a file. Header and Reader build the input of the
// detection table, while the round trips go through Wave's own constructors. Those take no
// registry as an argument, so the fixture's engine has to be alive while they run; the last test
// has no engine and expects an empty wave.
std::vector<uint8> Header(const std::string& start, size_t size = 64) {
    std::vector<uint8> bytes(size, 0);
    // The copy is bounded by the smaller of the two sizes, so a start longer than the header is
    // cut, and the bytes after a shorter one stay zero.
    std::memcpy(bytes.data(), start.data(), std::min(start.size(), size));
    return bytes;
}

// An empty vector leaves the reader as constructed, with create() not called; the "empty reader"
// case depends on this.
ByteArray Reader(const std::vector<uint8>& bytes) {
    ByteArray reader;
    if (!bytes.empty()) reader.create(bytes.data(), bytes.size());
    return reader;
}

class AudioFormatTest : public testing::Test {
protected:
    test::AudioTestEngine m_engine;
};

TEST_F(AudioFormatTest, HeaderThenExtension) {
    std::vector<uint8> opus = Header("OggS");
    // An Ogg page has 27 fixed header bytes and then its segment table, one byte for a single
    // segment, so the first packet, where the codec names itself, starts at 28.
    std::memcpy(opus.data() + 28, "OpusHead", 8);
    std::vector<uint8> ftyp = Header("");
    // An MP4 file opens with a box: four bytes of size, left zero here, then the type "ftyp" at 4
    // and the brand "M4A " at 8.
    std::memcpy(ftyp.data() + 4, "ftypM4A ", 8);
    struct Case {
        const char* what;
        std::vector<uint8> bytes;
        const char32_t* path;
        AudioFormat format;
    };
    // In the sync rows the second byte decides. 0xFB is 111 11 01 1: version 11 is MPEG-1 and
    // layer 01 is III. 0xEB has version 01, which is reserved, and 0xF1 has layer 00, which marks
    // ADTS. The rows with a path show which evidence wins: WAVE bytes beat .mp3, but below 16
    // bytes not even .wav counts.
    const Case cases[] = {
        {"RIFF WAVE claims", Header("RIFF....WAVE"), U"x.mp3", AudioFormat::WAVE},
        {"RF64 WAVE claims, to be named", Header("RF64....WAVE"), U"", AudioFormat::WAVE},
        {"RIFF of another kind by extension", Header("RIFF....WEBP"), U"x.mp3", AudioFormat::MP3},
        {"ID3 tag", Header("ID3"), U"", AudioFormat::MP3},
        {"MPEG-1 layer III", Header("\xFF\xFB"), U"", AudioFormat::MP3},
        {"MPEG-1 layer III with a CRC", Header("\xFF\xFA"), U"", AudioFormat::MP3},
        {"MPEG-2 layer III", Header("\xFF\xF3"), U"", AudioFormat::MP3},
        {"MPEG-2.5 layer III", Header("\xFF\xE3"), U"", AudioFormat::MP3},
        {"MPEG-1 layer II", Header("\xFF\xFD"), U"", AudioFormat::MP3},
        {"the reserved MPEG version", Header("\xFF\xEB"), U"", AudioFormat::Unspecified},
        {"ADTS AAC", Header("\xFF\xF1"), U"", AudioFormat::AAC},
        {"ADTS AAC of MPEG-2", Header("\xFF\xF9"), U"", AudioFormat::AAC},
        {"M4A brand", ftyp, U"", AudioFormat::AAC},
        {"Ogg Vorbis", Header("OggS"), U"", AudioFormat::OggVorbis},
        {"Ogg Opus is not claimed", opus, U"", AudioFormat::Unspecified},
        {"Ogg Opus by extension", opus, U"a.ogg", AudioFormat::OggVorbis},
        {"Ogg shorter than 48 bytes", Header("OggS", 40), U"", AudioFormat::Unspecified},
        {"under 16 bytes, even as .wav", Header("RIFF", 15), U"a.wav", AudioFormat::Unspecified},
        {"empty reader", {}, U"a.wav", AudioFormat::Unspecified},
    };
    for (const Case& c : cases) {
        // Each case gets a new reader, so the position check below sees only what this one
        // detection did.
        ByteArray reader = Reader(c.bytes);
        EXPECT_EQ(m_engine.formats().getAudioFormat(reader, c.path), c.format) << c.what;
        EXPECT_EQ(reader.getPos(), 0) << c.what << ": detection does not move the reader";
    }
    EXPECT_EQ(m_engine.formats().getFormatFromFilePath(U"a/b.m4a"), AudioFormat::AAC);
    // An extension that is not registered gives Unspecified, as does a path with none.
    EXPECT_EQ(m_engine.formats().getFormatFromFilePath(U"a/b.flac"), AudioFormat::Unspecified);
    EXPECT_EQ(m_engine.formats().getFormatFromFilePath(U""), AudioFormat::Unspecified);
}

TEST_F(AudioFormatTest, DecodeDetectsOrTakesTheGivenFormat) {
    Wave wave = test::Numbered(10);
    // The rate differs from the 44100 of an empty Wave, so finding 32000 after decoding shows that
    // it came from the file.
    wave.setSamplingRate(32000);
    MemoryWriter writer;
    ASSERT_TRUE(m_engine.formats().encodeWAVE(writer, wave, WAVESampleFormat::Float32));
    ByteArray bytes = writer.takeByteArray();

    // The wave is given a copy because bytes is decoded once more below.
    const Wave detected(ByteArray(bytes), AudioFormat::Unspecified);
    ASSERT_EQ(detected.size(), 10u);
    EXPECT_EQ(detected.samplingRate(), 32000u);
    // Exact equality holds because Float32 stores the samples without rounding to integers.
    EXPECT_EQ(detected[9].left, wave[9].left);

    // Rewound, so that the empty result is due to the named format and not to where the reader
    // stood.
    bytes.setPos(0);
    EXPECT_TRUE(m_engine.formats().decode(bytes, AudioFormat::MP3).empty()) << "an explicit format skips detection";

    // Ogg Vorbis through the registry: encoded, then found by its header.
    ASSERT_TRUE(m_engine.formats().encodeOggVorbis(writer, wave, 5));
    // Vorbis is lossy, so the frame count and rate are compared but not the samples.
    const Wave ogg(writer.takeByteArray(), AudioFormat::Unspecified);
    EXPECT_EQ(ogg.size(), 10u);
    EXPECT_EQ(ogg.samplingRate(), 32000u);
}

TEST_F(AudioFormatTest, LoadFromAFile) {
    const hvn::test::ScratchSubfolder scratch("audio_format");
    // A reference into scratch, which therefore has to outlive every use of dir.
    const std::filesystem::path& dir = scratch.path;
    const std::filesystem::path file = dir / "tone.wav";
    MemoryWriter writer;
    ASSERT_TRUE(m_engine.formats().encodeWAVE(writer, test::Numbered(3), WAVESampleFormat::Float32));
    ByteArray bytes = writer.takeByteArray();
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before Wave opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    const Wave loaded(Unicode::FromUTF8(file.string()));
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_TRUE(Wave(Unicode::FromUTF8((dir / "missing.wav").string())).empty());
}

TEST(AudioFormatWithoutEngine, WaveFromAPathIsEmpty) {
    EXPECT_TRUE(Wave(FilePath(U"anything.wav")).empty());
}

} // namespace audio_format_test
} // namespace hvn
