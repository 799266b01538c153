// Arbitrary bytes through the MP4 demuxer: refused, or a track whose every sample lies inside
// the input and whose sample count the input can hold.
#include <cstdint>
#include <cstdlib>

#include "sys/mf/mp4_demuxer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hvn::sys::mf::MemoryByteSource source(data, size);
    const auto track = hvn::sys::mf::ReadMp4AudioTrack(source);
    if (!track) return 0;
    if (track->samples.empty() || track->samples.size() > size || track->decoderConfig.empty()) std::abort();
    for (const auto& s : track->samples) {
        if (s.offset > size || s.size > size - s.offset) std::abort();
    }
    return 0;
}
