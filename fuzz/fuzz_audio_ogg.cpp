// Arbitrary bytes through the Ogg Vorbis decoder: an empty Wave or a consistent one.
#include <cstdint>
#include <cstdlib>

#include "framework/audio/audio_format_ogg_vorbis.hpp"
#include "framework/audio/wave.hpp"
#include "framework/core/io/byte_array.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::AudioFormat_OggVorbis codec;
    hvn::ReaderView reader(data, size);
    const hvn::Wave wave = codec.decode(reader);
    if (!wave.empty() && wave.samplingRate() == 0) std::abort();
    for (const hvn::WaveSample& s : wave) {
        if (!(s.left >= -1.0f && s.left <= 1.0f && s.right >= -1.0f && s.right <= 1.0f)) std::abort();
    }
    return 0;
}
