// Arbitrary bytes through the codec as an MP3 file (or an ADTS stream, when they begin with its
// sync word).
#include "fuzz_audio_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return FuzzCodec(data, size); }
