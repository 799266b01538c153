#pragma once
// The 2D renderer's pipeline states packed into a few bytes, cheap to copy, compare and record.
// Factors, operations, fill and cull modes hold the Direct3D 11 enumeration values as they stand.
#include <array>
#include <cstring>

#include "framework/core/base/types.hpp"

namespace hvn {

// Direct3D 11 blend factors, as BlendState holds them.
enum class BlendFactor : uint32 {
    Zero = 1, One = 2, SrcColor = 3, InvSrcColor = 4, SrcAlpha = 5, InvSrcAlpha = 6,
    DestAlpha = 7, InvDestAlpha = 8, DestColor = 9, InvDestColor = 10,
};

// One uint32: bit 0 enable, 1-2 write mask R G, 3-7 source factor, 8-12 destination factor,
// 13-15 colour operation, 16 alpha to coverage, 17-18 write mask B A, 19-23 source alpha factor,
// 24-28 destination alpha factor, 29-31 alpha operation.
struct BlendState {
    static constexpr uint32 PresetCount = 7;
    static constexpr uint32 Default = 0;  // straight alpha
    static constexpr uint32 Premultiplied = 1;
    static constexpr uint32 Opaque = 2;  // blending off, all four channels written
    static constexpr uint32 Additive = 3;
    static constexpr uint32 Subtractive = 4;
    static constexpr uint32 Multiply = 5;
    static constexpr uint32 Multiply2X = 6;

    uint32 value = 0;

    constexpr BlendState() = default;
    // A preset (index below PresetCount; callers pass constants).
    explicit BlendState(uint32 preset);
    static constexpr BlendState FromValue(uint32 value) {
        BlendState s;
        s.value = value;
        return s;
    }

    // The same state with blending switched on or off and other colour factors; the operation, the
    // alpha equation and the write mask stay.
    constexpr BlendState withColour(bool on, BlendFactor source, BlendFactor destination) const {
        constexpr uint32 kMask = 1u | (0x1Fu << 3) | (0x1Fu << 8);
        return FromValue((value & ~kMask) | (on ? 1u : 0u) | (uint32(source) << 3) | (uint32(destination) << 8));
    }

    constexpr bool enable() const { return value & 1u; }
    constexpr uint32 src() const { return (value >> 3) & 0x1F; }
    constexpr uint32 dest() const { return (value >> 8) & 0x1F; }
    constexpr uint32 op() const { return (value >> 13) & 0x7; }
    constexpr bool alphaToCoverage() const { return (value >> 16) & 1u; }
    constexpr uint32 srcAlpha() const { return (value >> 19) & 0x1F; }
    constexpr uint32 destAlpha() const { return (value >> 24) & 0x1F; }
    constexpr uint32 opAlpha() const { return (value >> 29) & 0x7; }
    // Direct3D's write-enable bits: 1 red, 2 green, 4 blue, 8 alpha.
    constexpr uint32 writeMask() const { return ((value >> 1) & 0x3) | (((value >> 17) & 0x3) << 2); }

    friend constexpr bool operator==(const BlendState&, const BlendState&) = default;
};
static_assert(sizeof(BlendState) == 4);

// One uint64: bits 0-1 fill mode (2 wireframe, 3 solid), 2-3 cull mode (1 none, 2 front, 3 back),
// 4-5 scissor enable, 6-7 antialiased lines (non-zero also turns multisampling off), 32-63 depth bias.
struct RasterizerState {
    static constexpr uint32 PresetCount = 14;
    static constexpr uint32 Default = 0;  // solid, back faces culled
    static constexpr uint32 SolidCullNone = 2;
    static constexpr uint32 SolidCullNoneScissor = 9;

    uint64 value = 0;

    constexpr RasterizerState() = default;
    explicit RasterizerState(uint32 preset);
    static constexpr RasterizerState FromValue(uint64 value) {
        RasterizerState s;
        s.value = value;
        return s;
    }

    constexpr uint32 fillMode() const { return uint32(value & 0x3); }
    constexpr uint32 cullMode() const { return uint32((value >> 2) & 0x3); }
    constexpr bool scissorEnable() const { return (value >> 4) & 0x3; }
    constexpr bool antialiasedLine() const { return (value >> 6) & 0x3; }
    constexpr int32 depthBias() const { return int32(uint32(value >> 32)); }

    friend constexpr bool operator==(const RasterizerState&, const RasterizerState&) = default;
};
static_assert(sizeof(RasterizerState) == 8);

// 20 bytes: byte 0 address modes U (bits 0-1), V (2-3), W (4-5) coded 0 repeat, 1 mirror, 2 clamp,
// 3 border, min filter linear (6), mag filter linear (7); byte 1 mip filter linear (bit 0) and
// maximum anisotropy (1-7); int16 LOD bias; border colour R, G, B, A.
struct SamplerState {
    static constexpr uint32 PresetCount = 12;
    // Preset index = 3 x address mode (repeat, mirror, clamp, border) + filter (point, linear,
    // anisotropic 16).
    static constexpr uint32 RepeatNearest = 0, RepeatLinear = 1, RepeatAniso = 2;
    static constexpr uint32 MirrorNearest = 3, MirrorLinear = 4, MirrorAniso = 5;
    static constexpr uint32 ClampNearest = 6, ClampLinear = 7, ClampAniso = 8;
    static constexpr uint32 BorderNearest = 9, BorderLinear = 10, BorderAniso = 11;
    static constexpr uint32 Default2D = ClampLinear;

    std::array<uint8, 2> bits{};
    int16 lodBias = 0;
    std::array<float, 4> borderColor{};

    constexpr SamplerState() = default;
    // A preset (index below PresetCount; callers pass the constants above).
    explicit SamplerState(uint32 preset);

    constexpr uint32 addressU() const { return bits[0] & 0x3; }
    constexpr uint32 addressV() const { return (bits[0] >> 2) & 0x3; }
    constexpr uint32 addressW() const { return (bits[0] >> 4) & 0x3; }
    constexpr bool minLinear() const { return (bits[0] >> 6) & 1; }
    constexpr bool magLinear() const { return (bits[0] >> 7) & 1; }
    constexpr bool mipLinear() const { return bits[1] & 1; }
    constexpr uint32 maxAnisotropy() const { return bits[1] >> 1; }

    // Byte-wise, so every field (the border colour's bits included) takes part.
    bool operator==(const SamplerState& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
static_assert(sizeof(SamplerState) == 20);

} // namespace hvn
