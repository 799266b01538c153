#pragma once
// Finds the first AAC audio track of an MP4 (ISO base media) file and lists where its samples
// lie. Every box must fit inside its parent and every table count inside its box; a file that
// breaks this is refused. Samples that would lie past the end of the file (a cut file) end the
// list there. The list takes 16 bytes a sample, so the caller bounds the samples it will take.
#include <optional>
#include <vector>

#include "sys/mf/byte_source.hpp"

namespace hvn::sys::mf {

struct Mp4Sample {
    uint64_t offset = 0;
    uint32_t size = 0;
};

struct Mp4AudioTrack {
    // The AudioSpecificConfig from the track's decoder descriptor.
    std::vector<uint8_t> decoderConfig;
    // As the sample entry states them; the decoder's own values win.
    uint32_t channels = 0;
    uint32_t samplingRate = 0;
    std::vector<Mp4Sample> samples;
};

// None when the file is not an MP4 file with an AAC track, or breaks a bound. A track that states
// more than maxSamples samples is refused before its list is made, with tooMany set.
std::optional<Mp4AudioTrack> ReadMp4AudioTrack(ByteSource& source, uint64_t maxSamples, bool& tooMany);

// The most samples an AAC track of at most maxFrames frames can list: a sample (an access unit)
// decodes to 480 frames at the fewest (AAC LD; others 960, 1024, or twice that with SBR), and the
// first decoded gives none.
constexpr uint64_t AacSamplesWithin(uint64_t maxFrames) { return maxFrames / 480 + 1; }

} // namespace hvn::sys::mf
