// Shared body of the MP3 and M4A fuzz targets: arbitrary bytes through the engine's codec as the
// player decodes a sound effect (at most the effect's decoded bytes, within the player's limits,
// fuzz_player_limits.hpp) give an empty Wave or a consistent one.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "QD/runtime/zt_sound.hpp"
#include "framework/audio/codec.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"
#include "fuzz_player_limits.hpp"

inline int FuzzCodec(const std::uint8_t* data, std::size_t size) {
    // One codec for the whole run, as the engine keeps one.
    static hvn::CCodec& codec = *[] {
        auto* c = new hvn::CCodec;
        c->init();
        return c;
    }();
    constexpr std::size_t kMaxFrames = ZT_MAX_SE_BYTES / sizeof(hvn::WaveSample);
    // The frames (three times over while the Wave grows), the decoders' state and buffers, and
    // an M4A file's 'moov' box and one sample read in (each at most the input): nothing else grows
    // with the input, so a table or tag sized from what the file states shows once it passes it.
    const std::size_t bound = 3 * ZT_MAX_SE_BYTES + (std::size_t{32} << 20) + 2 * size;
    fuzz_player::WithPlayerLimits(bound, [&] {
        hvn::ReaderView reader(data, size);
        bool tooLong = false;
        const hvn::Wave wave = codec.decodeAtMost(reader, kMaxFrames, tooLong);
        // Frames come from the data: a compressed frame is at least a few bytes for at most 2048
        // frames of output, so no input makes more than this many.
        if (!wave.empty() && (wave.samplingRate() == 0 || wave.size() > (size + 1) * 2048 || wave.size() > kMaxFrames)) {
            std::abort();
        }
    });
    return 0;
}
