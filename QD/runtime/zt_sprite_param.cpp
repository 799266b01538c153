/*
 * Turns a drawing request into four corner vertices and passes them to the device, either at once
 * as a strip or as two list triangles in the device's shared batch. Both ways build the quad
 * first, because that step also picks the pattern whose bank names the texture. The free functions
 * hold no state, so text drawing uses them too.
 */
#include "QD/runtime/zt_sprite_param.hpp"

#include <cmath>

#include "QD/qd_sprite.hpp"
#include "QD/runtime/zt_device.hpp"
#include "QD/runtime/zt_units.hpp"

void ZT_RotationOf(std::int32_t angle, std::int32_t zoom, float& c, float& s) noexcept {
    const float rad = ZT_AngleToRadians(angle);
    const float scale = static_cast<float>(zoom) / 65536.0f;
    c = std::cos(rad) * scale;
    s = std::sin(rad) * scale;
}

void ZT_BuildPatternQuad(const QD_SPRITE_PATTERN& p, float x, float y, float depth, float c, float s,
                         std::uint32_t mul, std::uint32_t offset, float sx, float sy, ZT_VERTEX out[4]) noexcept {
    // Corner offsets are measured from the pivot, so scaling and turning leave the pivot on (x,
    // y). With CX 8, RW 32 and sx 1, left is -8 and right is 24.
    const float left = -p.CX * sx;
    const float right = (p.RW - p.CX) * sx;
    const float top = -p.CY * sy;
    const float bottom = (p.RH - p.CY) * sy;
    const float z = depth / 65535.0f;
    auto corner = [&](float px, float py, float u, float v) {
        // With y growing downwards this turns clockwise on screen: at angle 16384 and zoom 65536,
        // (c, s) is about (0, 1) and a corner at (10, 0) lands at (0, 10).
        return ZT_VERTEX{c * px - s * py + x, s * px + c * py + y, z, 1.0f, mul, offset, u, v};
    };
    // This order is what a strip needs, and ZT_QuadToTriangles relies on it: corners 1 and 2 are
    // the shared diagonal.
    out[0] = corner(left, top, p.u, p.v);
    out[1] = corner(left, bottom, p.u, p.v + p.vh);
    out[2] = corner(right, top, p.u + p.uw, p.v);
    out[3] = corner(right, bottom, p.u + p.uw, p.v + p.vh);
}

void ZT_QuadToTriangles(const ZT_VERTEX quad[4], ZT_VERTEX* out) noexcept {
    out[0] = quad[0];
    out[1] = quad[1];
    out[2] = quad[2];
    out[3] = quad[1];
    out[4] = quad[2];
    out[5] = quad[3];
}

const QD_TEXTURE* ZT_BankTexture(const QD_SPRITE& sprite, std::int32_t bank) noexcept {
    if (bank < 0 || bank >= QD_SPRITE::kBankCount) {
        return nullptr;
    }
    return sprite.banks[static_cast<std::size_t>(bank)].get();
}

void ZT_SetDrawStates(ZT_DEVICE& device, std::int32_t blend, std::int32_t filter, std::int32_t address,
                      const QD_TEXTURE* texture) {
    device.SetSamplerState(filter, address);
    device.SetBlendMode(blend);
    device.texture = texture;
}

bool ZT_SPRITE_PARAM::BuildScaledQuad(float sx, float sy, ZT_VERTEX out[4]) {
    const std::int32_t index = patternIndex == -1 ? 0 : patternIndex;
    // Cleared before the checks, so a failed build can't leave the pattern of an earlier one
    // behind.
    pattern = nullptr;
    if (sprite == nullptr || index < 0 || static_cast<std::size_t>(index) >= sprite->patterns.size()) {
        return false;
    }
    pattern = &sprite->patterns[static_cast<std::size_t>(index)];
    float c = 0.0f;
    float s = 0.0f;
    ZT_RotationOf(angle, zoom, c, s);
    ZT_BuildPatternQuad(*pattern, static_cast<float>(x), static_cast<float>(y), depth, c, s, mul, offset, sx, sy, out);
    return true;
}

bool ZT_SPRITE_PARAM::BuildQuad(ZT_VERTEX out[4]) { return BuildScaledQuad(1.0f, 1.0f, out); }

void ZT_SPRITE_PARAM::Draw(ZT_DEVICE& device) {
    ZT_VERTEX quad[4];
    // The build comes first because the lines below dereference sprite and pattern, which are
    // known to be good only when it succeeds.
    if (!BuildQuad(quad) || (blend == ZT_BLEND_OPAQUE && (mul >> 24) == 0)) {
        return;
    }
    ZT_SetDrawStates(device, blend, filter, addressMode, ZT_BankTexture(*sprite, pattern->BANK));
    // Only -1 gets this far, as lower indexes fail the build; the states set are those of pattern
    // 0.
    if (patternIndex < 0) {
        return;
    }
    device.DrawPrimitives(ZT_PRIM_STRIP, 2, quad);
}

void ZT_SPRITE_PARAM::DrawBatched(ZT_DEVICE& device) {
    ZT_VERTEX quad[4];
    // The index is tested first, so -1 touches neither the batch nor the device's states, unlike
    // in Draw.
    if (patternIndex < 0 || !BuildQuad(quad)) {
        return;
    }
    // A negative count means no batch is open. Later requests join with the opener's states, so
    // one that needs another blend or texture must have the batch flushed before it.
    if (device.pending < 0) {
        ZT_SetDrawStates(device, blend, filter, addressMode, ZT_BankTexture(*sprite, pattern->BANK));
        device.pending = 0;
    }
    ZT_QuadToTriangles(quad, device.batch.data() + device.pending);
    device.pending += 6;
    // Checked after each append, so the next quad finds room for its six vertices.
    if (device.pending >= ZT_DEVICE::kBatchVertices) {
        device.FlushBatch();
    }
}
