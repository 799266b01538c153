// Arbitrary bytes through the GIF decoder.
#include "fuzz_image_decode.hpp"
#include "framework/media/image_format_gif.hpp"

// Decodes under the player's limits, then compares only width and height after re-encoding, since
// GIF's palette can change colours.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::ImageFormat_GIF codec;
    return FuzzImageDecoder(codec, data, size, RoundTrip::SizeOnly, Held::PlayerLimits);
}
