// The MP4 demuxer on files built here box by box: the sample list it finds, and the bounds it
// refuses a file for.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "sys/mf/mp4_demuxer.hpp"
#include "tests/support/mp4_craft.hpp"
#include "tests/sys/mf/aac_data_dir.hpp"

namespace hvn::sys::mf {
namespace mp4_demuxer_test {

using Bytes = test::Mp4Bytes;
using Parts = test::Mp4Parts;

Bytes MakeFile(const Parts& p) { return test::MakeMp4(p); }

std::optional<Mp4AudioTrack> Demux(const Bytes& file, uint64_t maxSamples = UINT64_MAX, bool* tooMany = nullptr) {
    MemoryByteSource source(file.data(), file.size());
    bool many = false;
    auto track = ReadMp4AudioTrack(source, maxSamples, many);
    if (tooMany) *tooMany = many;
    return track;
}

TEST(Mp4DemuxerTest, ListsTheSamplesOfTheAudioTrack) {
    const Bytes file = MakeFile({});
    const auto track = Demux(file);
    ASSERT_TRUE(track);
    EXPECT_EQ(track->decoderConfig, test::AacAudioSpecificConfig());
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

// The caller's limit on samples holds before the list is made, for a size table and for a fixed
// size alike: a track of the limit is listed whole, one of a sample more is refused as too many.
TEST(Mp4DemuxerTest, RefusesMoreSamplesThanTheLimitBeforeListingThem) {
    Parts table;
    const Parts fixed = test::OneByteSamples(3);
    for (const auto& [name, parts] : {std::pair{"size table", table}, std::pair{"fixed size", fixed}}) {
        SCOPED_TRACE(name);
        const Bytes file = MakeFile(parts);
        bool tooMany = true;
        const auto track = Demux(file, 3, &tooMany);
        ASSERT_TRUE(track);
        EXPECT_EQ(track->samples.size(), 3u);
        EXPECT_FALSE(tooMany);
        EXPECT_FALSE(Demux(file, 2, &tooMany));
        EXPECT_TRUE(tooMany);
    }
    // A damaged track within the limit is refused, not too long.
    Parts damaged;
    damaged.runs = {{2, 2}, {3, 1}};
    bool tooMany = true;
    EXPECT_FALSE(Demux(MakeFile(damaged), 3, &tooMany));
    EXPECT_FALSE(tooMany);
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
