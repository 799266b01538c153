// Arbitrary bytes through the Netpbm decoder.
#include "fuzz_image_decode.hpp"
#include "framework/media/image_format_ppm.hpp"

// Decodes under the player's limits; the round trip must return equal colours, with alpha expected
// as 255 throughout.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::ImageFormat_PPM codec;
    return FuzzImageDecoder(codec, data, size, RoundTrip::Opaque, Held::PlayerLimits);
}
