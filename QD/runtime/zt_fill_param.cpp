/*
 * Draws a flat rectangle as a two-triangle strip, leaving the device with translucent blending and
 * no current texture.
 */
#include "QD/runtime/zt_fill_param.hpp"

#include <algorithm>

#include "QD/runtime/zt_device.hpp"

void ZT_FILL_PARAM::Draw(ZT_DEVICE& device) const {
    if (alpha <= 0) {
        return;
    }
    device.SetBlendMode(ZT_BLEND_TRANSLUCENT);
    device.texture = nullptr;
    // Without the cap an alpha of 256 would shift out of the 32 bits and draw fully transparent.
    const std::uint32_t argb = (colour & 0x00FFFFFFu) | (static_cast<std::uint32_t>(std::min(alpha, 255)) << 24);
    const auto l = static_cast<float>(x);
    const auto t = static_cast<float>(y);
    // Added in 64 bits, since x + width can overflow 32.
    const auto r = static_cast<float>(static_cast<std::int64_t>(x) + width);
    const auto b = static_cast<float>(static_cast<std::int64_t>(y) + height);
    const ZT_VERTEX quad[4] = {
        {l, t, 0.0f, 1.0f, argb, 0, 0.0f, 0.0f},
        {l, b, 0.0f, 1.0f, argb, 0, 0.0f, 0.0f},
        {r, t, 0.0f, 1.0f, argb, 0, 0.0f, 0.0f},
        {r, b, 0.0f, 1.0f, argb, 0, 0.0f, 0.0f},
    };
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, quad);
}
