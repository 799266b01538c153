#pragma once
// Internal helpers shared by the shape and the line builders.
#include <cmath>
#include <cstddef>

#include "framework/graphics/vertex2d_builder.hpp"

namespace hvn::Vertex2DBuilder::detail {

inline constexpr float TwoPi = 6.2831855f;
inline constexpr float Pi = 3.1415927f;
inline constexpr float HalfPi = 1.5707964f;
inline constexpr size_t MaxCount = 0xFFFF;

// Asks for room; counts that do not fit 16 bits are refused without asking.
inline Vertex2DReservation Reserve(BufferCreatorFunc& bufferCreator, size_t vertexCount, size_t indexCount) {
    if (vertexCount > MaxCount || indexCount > MaxCount) return {};
    return bufferCreator(static_cast<uint16>(vertexCount), static_cast<uint16>(indexCount));
}

// Quad j of a strip over vertex pairs: 2j + {0, 1, 2, 2, 1, 3}, each modulo `ring` when given.
inline uint16* WriteStripQuad(uint16* out, uint32 j, uint16 base, uint32 ring = 0) {
    static constexpr uint32 pattern[6] = {0, 1, 2, 2, 1, 3};
    for (uint32 k : pattern) {
        const uint32 local = 2 * j + k;
        *out++ = static_cast<uint16>(base + (ring ? local % ring : local));
    }
    return out;
}

// The quad pattern over vertices first .. first + 3.
inline uint16* WriteQuad(uint16* out, uint32 first, uint16 base) {
    static constexpr uint32 pattern[6] = {0, 1, 2, 2, 1, 3};
    for (uint32 k : pattern) *out++ = static_cast<uint16>(base + first + k);
    return out;
}

inline Vertex2D* Put(Vertex2D* v, const Float2& pos, const Float4& color) {
    v->pos = pos;
    v->color = color;
    return v + 1;
}
inline Vertex2D* Put(Vertex2D* v, const Float2& pos, const Float2& tex, const Float4& color) {
    *v = {pos, tex, color};
    return v + 1;
}

inline float LengthOf(const Float2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline Float2 Unit(const Float2& v) {
    const float len = LengthOf(v);
    return {v.x / len, v.y / len};
}
inline Float2 LeftNormal(const Float2& v) { return {-v.y, v.x}; }
inline float Dot(const Float2& a, const Float2& b) { return a.x * b.x + a.y * b.y; }
inline float DistanceSq(const Float2& a, const Float2& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

} // namespace hvn::Vertex2DBuilder::detail
