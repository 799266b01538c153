// The MP4 demuxer on files built here box by box: the sample list it finds, and the bounds it
// refuses a file for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sys/mf/mp4_demuxer.hpp"
#include "tests/sys/mf/aac_data_dir.hpp"

namespace hvn::sys::mf {
namespace mp4_demuxer_test {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

Bytes Box(const char* type, const Bytes& body, uint32_t sizeAdjust = 0) {
    Bytes out;
    Put(out, body.size() + 8 + sizeAdjust, 4);
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A full box's version and flags, then 32-bit fields.
Bytes Full(std::initializer_list<uint32_t> fields) {
    Bytes out(4, 0);
    for (uint32_t f : fields) Put(out, f, 4);
    return out;
}

// What the test file is made of; each case changes one part.
struct Parts {
    std::vector<uint32_t> sizes{5, 6, 7}; // stsz table
    uint32_t fixedSize = 0;
    uint32_t sampleCount = 3;
    std::vector<std::pair<uint32_t, uint32_t>> runs{{1, 2}, {2, 1}}; // stsc: first chunk, samples per chunk
    uint32_t runCount = 2;
    uint32_t chunkCount = 2;
    uint32_t hdlrSizeAdjust = 0;
    size_t cutMdat = 0; // bytes cut off the end of the file
};

Bytes AudioSpecificConfig() { return {0x12, 0x10}; } // AAC LC, 44100 Hz, stereo

Bytes MakeFile(const Parts& p) {
    Bytes esdsBody(4, 0);
    const Bytes asc = AudioSpecificConfig();
    Bytes decoderConfig{0x40, 0x15, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    decoderConfig.push_back(0x05);
    decoderConfig.push_back(uint8_t(asc.size()));
    decoderConfig.insert(decoderConfig.end(), asc.begin(), asc.end());
    Bytes es{0, 1, 0, 0x04, uint8_t(decoderConfig.size())};
    es.insert(es.end(), decoderConfig.begin(), decoderConfig.end());
    esdsBody.push_back(0x03);
    esdsBody.push_back(uint8_t(es.size()));
    esdsBody.insert(esdsBody.end(), es.begin(), es.end());

    Bytes mp4a(6, 0);
    Put(mp4a, 1, 2);  // data reference
    Put(mp4a, 0, 8);  // version, revision, vendor
    Put(mp4a, 2, 2);  // channels
    Put(mp4a, 16, 2); // sample size
    Put(mp4a, 0, 4);
    Put(mp4a, uint64_t(44100) << 16, 4);
    mp4a = Cat({mp4a, Box("esds", esdsBody)});
    const Bytes stsd = Box("stsd", Cat({Full({1}), Box("mp4a", mp4a)}));

    Bytes stsz = Full({p.fixedSize, p.sampleCount});
    for (uint32_t s : p.sizes) Put(stsz, s, 4);
    Bytes stsc = Full({p.runCount});
    for (auto [first, count] : p.runs) Put(stsc, first, 4), Put(stsc, count, 4), Put(stsc, 1, 4);

    const Bytes ftyp = Box("ftyp", {'M', '4', 'A', ' ', 0, 0, 0, 0});
    Bytes payload;
    for (uint32_t s : p.sizes) payload.insert(payload.end(), s, uint8_t(s));
    // The chunk offsets depend on the moov's size, which does not depend on their values.
    const auto build = [&](uint32_t firstChunk, uint32_t secondChunk) {
        Bytes stco = Full({p.chunkCount, firstChunk, secondChunk});
        const Bytes stbl = Box("stbl", Cat({stsd, Box("stsz", stsz), Box("stsc", stsc), Box("stco", stco)}));
        const Bytes hdlr = Box("hdlr", Cat({Full({0}), {'s', 'o', 'u', 'n'}, Bytes(12, 0)}), p.hdlrSizeAdjust);
        const Bytes mdia = Box("mdia", Cat({hdlr, Box("minf", stbl)}));
        return Cat({ftyp, Box("moov", Box("trak", mdia))});
    };
    const size_t head = build(0, 0).size() + 8;
    const uint32_t second = uint32_t(head + p.sizes[0] + p.sizes[1]);
    Bytes file = Cat({build(uint32_t(head), second), Box("mdat", payload)});
    file.resize(file.size() - p.cutMdat);
    return file;
}

std::optional<Mp4AudioTrack> Demux(const Bytes& file) {
    MemoryByteSource source(file.data(), file.size());
    return ReadMp4AudioTrack(source);
}

TEST(Mp4DemuxerTest, ListsTheSamplesOfTheAudioTrack) {
    const Bytes file = MakeFile({});
    const auto track = Demux(file);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->decoderConfig, AudioSpecificConfig());
    EXPECT_EQ(track->channels, 2u);
    EXPECT_EQ(track->samplingRate, 44100u);
    ASSERT_EQ(track->samples.size(), 3u);
    // Each sample's bytes hold its own size, so the offsets are checked by what they point at.
    for (const Mp4Sample& s : track->samples) {
        ASSERT_LE(s.offset + s.size, file.size());
        EXPECT_EQ(file[s.offset], s.size);
        EXPECT_EQ(file[s.offset + s.size - 1], s.size);
    }
    EXPECT_EQ(track->samples[2].offset, track->samples[1].offset + 6);
}

TEST(Mp4DemuxerTest, CutFileKeepsTheSamplesThatAreWhole) {
    Parts p;
    p.cutMdat = 3; // the last sample loses its end
    const auto track = Demux(MakeFile(p));
    ASSERT_TRUE(track);
    EXPECT_EQ(track->samples.size(), 2u);
}

TEST(Mp4DemuxerTest, RefusesCountsAndSizesTheFileCannotHold) {
    struct Case {
        const char* name;
        Parts parts;
    };
    Case cases[] = {{"sample count beyond the size table", {}}, {"fixed sample size beyond the file", {}},
                    {"run count beyond its box", {}},          {"chunk count beyond its box", {}},
                    {"box beyond its parent", {}},             {"runs not starting at chunk 1", {}}};
    cases[0].parts.sampleCount = 0xFFFFFFFF;
    cases[1].parts.fixedSize = 1000, cases[1].parts.sampleCount = 0x7FFFFFFF;
    cases[2].parts.runCount = 0x40000000;
    cases[3].parts.chunkCount = 0xFFFFFFF0;
    cases[4].parts.hdlrSizeAdjust = 1000;
    cases[5].parts.runs = {{2, 2}, {3, 1}};
    for (const Case& c : cases) EXPECT_FALSE(Demux(MakeFile(c.parts))) << c.name;

    Bytes notMp4 = MakeFile({});
    notMp4[4] = 'x'; // the first box is not 'ftyp'
    EXPECT_FALSE(Demux(notMp4));
    EXPECT_FALSE(Demux({}));

    // A 'moov' box with no content: its empty read must not hand memcpy a null buffer (UBSan).
    const Bytes emptyMoov = {0, 0, 0, 0x1c, 'f', 't', 'y', 'p', 'M', '4', 'A', 0xe8, 0, 0, 2, 0, 'M', '4', 'A', ' ',
                             'i', 's', 'o', 'm', 0, 0, 0, 0, 0, 0, 0, 8, 'm', 'o', 'o', 'v', 0, 0, 0, 'j'};
    EXPECT_FALSE(Demux(emptyMoov));
}

TEST(Mp4DemuxerTest, ReadsAnEncoderMadeFile) {
    std::ifstream in(std::string(hvn::test::AacDataDir()) + "/tone_stereo_32k.m4a", std::ios::binary);
    const Bytes file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(file.empty());
    const auto track = Demux(file);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->channels, 2u);
    EXPECT_EQ(track->samplingRate, 32000u);
    // Half a second of 1024-frame AAC frames, plus the encoder's priming and flush.
    EXPECT_GE(track->samples.size(), 16u);
    EXPECT_LE(track->samples.size(), 20u);
    for (const Mp4Sample& s : track->samples) EXPECT_LE(s.offset + s.size, file.size());
}

} // namespace mp4_demuxer_test
} // namespace hvn::sys::mf
