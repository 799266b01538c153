// Arbitrary bytes through the JPEG decoder.
#include "fuzz_image_decode.hpp"
#include "framework/media/image_format_jpeg.hpp"

// Decodes under the player's limits; JPEG loss alters pixels, so a re-encoded picture is checked
// for size alone.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::ImageFormat_JPEG codec;
    return FuzzImageDecoder(codec, data, size, RoundTrip::SizeOnly, Held::PlayerLimits);
}
