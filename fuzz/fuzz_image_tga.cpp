// Arbitrary bytes through the TGA decoder.
#include "fuzz_image_decode.hpp"
#include "framework/media/image_format_tga.hpp"

// Runs each input through FuzzImageDecoder in RoundTrip::Exact mode, reusing one const codec built
// on the first call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::ImageFormat_TGA codec;
    return FuzzImageDecoder(codec, data, size, RoundTrip::Exact, Held::PlayerLimits);
}
