// Arbitrary bytes through the BMP decoder.
#include "fuzz_image_decode.hpp"
#include "framework/media/image_format_bmp.hpp"

// Decodes the input under the player's memory limits; pictures up to 65,536 pixels must survive
// re-encoding with every colour intact.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::ImageFormat_BMP codec;
    return FuzzImageDecoder(codec, data, size, RoundTrip::Opaque, Held::PlayerLimits);
}
