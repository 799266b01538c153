#pragma once
// ZT_SPRITE_PARAM: a request to draw one pattern of a QD_SPRITE, as a quad on its own or appended
// to the device's shared batch. The pattern's pivot lands on (x, y); the quad turns by angle
// (65536 per turn) and scales by zoom (16.16) around it.
#include <cstdint>

#include "QD/runtime/zt_vertex.hpp"

class QD_SPRITE;
class QD_TEXTURE;
class ZT_DEVICE;
struct QD_SPRITE_PATTERN;

// The four corners of a pattern (top-left, bottom-left, top-right, bottom-right) with its pivot
// at (x, y): each corner offset, scaled by (sx, sy), is turned by (c, s) = (cos, sin) x zoom.
void ZT_BuildPatternQuad(const QD_SPRITE_PATTERN& pattern, float x, float y, float depth, float c, float s,
                         std::uint32_t mul, std::uint32_t offset, float sx, float sy, ZT_VERTEX out[4]) noexcept;
// Writes a quad as two list triangles: top-left, bottom-left, top-right; bottom-left, top-right,
// bottom-right. out has room for six vertices.
void ZT_QuadToTriangles(const ZT_VERTEX quad[4], ZT_VERTEX* out) noexcept;
// (cos, sin) of the angle, times zoom / 65536.
void ZT_RotationOf(std::int32_t angle, std::int32_t zoom, float& c, float& s) noexcept;
// The texture of bank `bank` of the sprite; null for a bank outside the sprite's eight.
const QD_TEXTURE* ZT_BankTexture(const QD_SPRITE& sprite, std::int32_t bank) noexcept;
// Sampler, blend kind and texture for a drawing request.
void ZT_SetDrawStates(ZT_DEVICE& device, std::int32_t blend, std::int32_t filter, std::int32_t address,
                      const QD_TEXTURE* texture);

struct ZT_SPRITE_PARAM {
    const QD_SPRITE* sprite = nullptr;
    const QD_SPRITE_PATTERN* pattern = nullptr; // output: the pattern used, null when none
    std::int32_t x = 0;
    std::int32_t y = 0;
    float depth = 0.0f; // 0..65535
    std::int32_t angle = 0;
    std::int32_t zoom = 0x10000;
    std::int32_t blend = 0;
    std::int32_t filter = 0;
    std::int32_t addressMode = 0;
    std::int32_t patternIndex = 0; // 0-based; -1 measures pattern 0 and draws nothing
    std::uint32_t mul = 0xFFFFFFFFu;
    std::uint32_t offset = 0;

    // Fills the quad and sets pattern; false (pattern null, nothing built) when the index is
    // outside the sprite's patterns. Index -1 counts as 0.
    bool BuildQuad(ZT_VERTEX out[4]);
    // The same with the corner offsets scaled by sx horizontally and sy vertically before turning.
    bool BuildScaledQuad(float sx, float sy, ZT_VERTEX out[4]);
    // One quad with this request's states. An opaque request with a transparent multiply colour
    // draws nothing; index -1 sets the states and draws nothing.
    void Draw(ZT_DEVICE& device);
    // Appends the quad to the device's batch; the batch opening takes this request's states and
    // texture for all it collects, and a full batch (256 quads) is drawn and closed.
    void DrawBatched(ZT_DEVICE& device);
};
