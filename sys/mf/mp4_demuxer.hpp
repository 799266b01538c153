#pragma once
// Finds the first AAC audio track of an MP4 (ISO base media) file and lists where its samples
// lie. Every box must fit inside its parent and every table count inside its box; a file that
// breaks this is refused. Samples that would lie past the end of the file (a cut file) end the
// list there.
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

// None when the file is not an MP4 file with an AAC track, or breaks a bound.
std::optional<Mp4AudioTrack> ReadMp4AudioTrack(ByteSource& source);

} // namespace hvn::sys::mf
