// Arbitrary bytes through the WebP decoder.
#include "fuzz_image_decode.hpp"
#include "framework/media/image_format_webp.hpp"

// Runs each input through FuzzImageDecoder in RoundTrip::SizeOnly mode, passing the codec's own
// MaxHuffmanTableBytes as well; the static codec is built once and reused.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const hvn::ImageFormat_WebP codec;
    return FuzzImageDecoder(codec, data, size, RoundTrip::SizeOnly, Held::PlayerLimits,
                            hvn::ImageFormat_WebP::MaxHuffmanTableBytes);
}
