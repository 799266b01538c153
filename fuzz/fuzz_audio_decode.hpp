// Shared body of the MP3 and M4A fuzz targets: arbitrary bytes through the engine's codec give
// an empty Wave or a consistent one.
#pragma once
#include <cstdint>
#include <cstdlib>

#include "framework/audio/codec.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"

inline int FuzzCodec(const std::uint8_t* data, std::size_t size) {
    // One codec for the whole run, as the engine keeps one.
    static hvn::CCodec& codec = *[] {
        auto* c = new hvn::CCodec;
        c->init();
        return c;
    }();
    hvn::ReaderView reader(data, size);
    const hvn::Wave wave = codec.decode(reader);
    // Frames come from the data: a compressed frame is at least a few bytes for at most 2048
    // frames of output, so no input makes more than this many.
    if (!wave.empty() && (wave.samplingRate() == 0 || wave.size() > (size + 1) * 2048)) std::abort();
    return 0;
}
