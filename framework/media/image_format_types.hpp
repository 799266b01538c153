#pragma once
// Image file formats and the settings of the format-specific encoders.
#include "framework/core/base/types.hpp"

namespace hvn {

// Unspecified means "no format" as a result and "detect it" as an argument. DDS, JPEG2000 and
// TIFF have no codec: asking for them behaves like asking for a format nobody handles.
enum class ImageFormat : int32 {
    Unspecified = 0,
    Unknown = 0,
    DDS = 1,
    PNG = 2,
    JPEG = 3,
    JPEG2000 = 4,
    BMP = 5,
    WebP = 6,
    GIF = 7,
    TIFF = 8,
    TGA = 9,
    PPM = 10,
};

// Bit set of PNG row filters, with libpng's values; handed to the encoder unchanged.
enum class PNGFilter : int32 {
    None = 0x08,
    Sub = 0x10,
    Up = 0x20,
    Average = 0x40,
    Paeth = 0x80,
    All = 0xF8,
};

constexpr PNGFilter operator|(PNGFilter a, PNGFilter b) noexcept {
    return static_cast<PNGFilter>(static_cast<int32>(a) | static_cast<int32>(b));
}

// The Netpbm variant to write.
enum class PPMType : int32 {
    P1 = 0, // bitmap, text
    P2 = 1, // greymap, text
    P3 = 2, // pixmap, text
    P4 = 3, // bitmap, binary
    P5 = 4, // greymap, binary
    P6 = 5, // pixmap, binary
};

// The WebP encoder's effort: more is slower and smaller.
enum class WebPMethod : int32 {
    Fast = 0,
    Default = 1,
    Quality = 2,
    MostQuality = 3,
};

} // namespace hvn
