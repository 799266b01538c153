#pragma once
// Per-pixel rules shared by the shape painters. Internal to framework/media.
#include <cmath>
#include <limits>

#include "framework/core/values/color.hpp"

namespace hvn::detail {

// R, G and B become (c t + d (255 - t)) / 255 in integers, truncated; alpha is kept.
inline void BlendRGB(Color& pixel, const Color& color, uint32 t) noexcept {
    pixel.r = static_cast<uint8>((color.r * t + pixel.r * (255 - t)) / 255);
    pixel.g = static_cast<uint8>((color.g * t + pixel.g * (255 - t)) / 255);
    pixel.b = static_cast<uint8>((color.b * t + pixel.b * (255 - t)) / 255);
}

// The same over all four channels: overwrite's antialiased edge.
inline void BlendRGBA(Color& pixel, const Color& color, uint32 t) noexcept {
    BlendRGB(pixel, color, t);
    pixel.a = static_cast<uint8>((color.a * t + pixel.a * (255 - t)) / 255);
}

// paint's rule: blended by the colour's own alpha.
inline void BlendByAlpha(Color& pixel, const Color& color) noexcept { BlendRGB(pixel, color, color.a); }

// A shape coordinate truncated toward zero and held within -32768..32767, the range the
// fixed-point rasterising and OpenCV's drawing represent; NaN becomes 0.
inline int32 PixelCoordinate(double v) noexcept {
    if (!(v == v)) return 0;
    if (v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    return static_cast<int32>(v);
}

} // namespace hvn::detail
