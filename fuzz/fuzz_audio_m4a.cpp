// Arbitrary bytes through the codec as an M4A file: the first box is always named 'ftyp', so
// every input goes through the MP4 demuxer to the AAC decoder.
#include <cstring>
#include <vector>

#include "fuzz_audio_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 8) return 0;
    std::vector<std::uint8_t> file(data, data + size);
    std::memcpy(file.data() + 4, "ftyp", 4);
    return FuzzCodec(file.data(), file.size());
}
