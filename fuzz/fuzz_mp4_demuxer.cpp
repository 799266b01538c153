// Arbitrary bytes through the MP4 demuxer as the player reads a sound effect's track, within the
// player's limits (fuzz_player_limits.hpp): every allocation counted against the 'moov' box read
// in (at most the input) and the sample list of the most samples a sound effect's frames allow
// (16 bytes a sample). Refused, or a track whose every sample lies inside the input and whose
// sample count the input and that limit can hold.
#include <cstdint>
#include <cstdlib>

#include "QD/runtime/zt_sound.hpp"
#include "framework/audio/wave.hpp"
#include "fuzz_player_limits.hpp"
#include "sys/mf/mp4_demuxer.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::uint64_t kMaxSamples = hvn::sys::mf::AacSamplesWithin(ZT_MAX_SE_BYTES / sizeof(hvn::WaveSample));
    // The box read in, the list, and the boxes' small copies (the decoder's configuration).
    const std::size_t bound = size + kMaxSamples * sizeof(hvn::sys::mf::Mp4Sample) + (std::size_t{64} << 10);
    fuzz_player::WithPlayerLimits(bound, [&] {
        hvn::sys::mf::MemoryByteSource source(data, size);
        bool tooMany = false;
        const auto track = hvn::sys::mf::ReadMp4AudioTrack(source, kMaxSamples, tooMany);
        if (!track) return;
        if (tooMany || track->samples.empty() || track->samples.size() > size || track->samples.size() > kMaxSamples ||
            track->decoderConfig.empty()) {
            std::abort();
        }
        for (const auto& s : track->samples) {
            if (s.offset > size || s.size > size - s.offset) std::abort();
        }
    });
    return 0;
}
