/*
 * Checks that packed render state values unpack to the right fields, with tables of presets and
 * the values their accessors must return. The states are plain values, so no device is needed.
 * Some expectations also pin raw bits, so that a field moved together with its accessor still
 * fails here.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "framework/core/interfaces/render_state.hpp"

namespace hvn {
namespace render_state_test {

TEST(RenderState, BlendPresetsUnpackToTheirFactors) {
    struct Case {
        uint32 preset;
        bool enable;
        uint32 src, dest, op;
    };
    // Direct3D numbering: ZERO 1, ONE 2, SRC_COLOR 3, SRC_ALPHA 5, INV_SRC_ALPHA 6, DEST_COLOR 9;
    // ADD 1, REV_SUBTRACT 3.
    const Case cases[] = {
        {0, true, 5, 6, 1}, {1, true, 2, 6, 1}, {2, false, 5, 6, 1}, {3, true, 5, 2, 1},
        {4, true, 5, 2, 3}, {5, true, 1, 3, 1}, {6, true, 9, 3, 1},
    };
    // Preset 4, for example, gives the target minus the source times its alpha, because
    // REV_SUBTRACT takes the source term away from the target term.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const BlendState s(c.preset);
        EXPECT_EQ(s.enable(), c.enable);
        EXPECT_EQ(s.src(), c.src);
        EXPECT_EQ(s.dest(), c.dest);
        EXPECT_EQ(s.op(), c.op);
        EXPECT_EQ(s.writeMask(), 15u);
        EXPECT_FALSE(s.alphaToCoverage());
        EXPECT_EQ(s.srcAlpha(), 1u);   // the target's alpha is kept
        EXPECT_EQ(s.destAlpha(), 2u);
        EXPECT_EQ(s.opAlpha(), 1u);

        // Other colour factors keep the operation, the alpha equation and the write mask.
        const BlendState multiply = s.withColour(!c.enable, BlendFactor::Zero, BlendFactor::InvSrcColor);
        EXPECT_EQ(multiply.enable(), !c.enable);
        EXPECT_EQ(multiply.src(), 1u);
        EXPECT_EQ(multiply.dest(), 4u);
        // The mask 0x1FF9 covers bit 0 for enable, bits 3 to 7 for the source and bits 8 to 12 for
        // the destination. With those cleared, the remaining bits must be untouched.
        EXPECT_EQ(multiply.value & ~0x1FF9u, s.value & ~0x1FF9u);
    }
}

TEST(RenderState, RasterizerPresetsUnpack) {
    struct Case {
        uint32 preset, fill, cull;
        bool scissor, aaLines;
    };
    const Case cases[] = {
        {0, 3, 3, false, false}, {2, 3, 1, false, false}, {3, 2, 3, false, false}, {6, 3, 1, false, true},
        {9, 3, 1, true, false},  {12, 2, 1, true, false},     {13, 3, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const RasterizerState s(c.preset);
        EXPECT_EQ(s.fillMode(), c.fill);
        EXPECT_EQ(s.cullMode(), c.cull);
        EXPECT_EQ(s.scissorEnable(), c.scissor);
        EXPECT_EQ(s.antialiasedLine(), c.aaLines);
        EXPECT_EQ(s.depthBias(), 0);
    }
    // The upper 32 bits are read as a signed number, so all ones mean -1.
    EXPECT_EQ(RasterizerState::FromValue(0xFFFFFFFF'0000000Full).depthBias(), -1);
    // Fill 3 in the two lowest bits and cull 1 in the next two give 3 + 4 = 7. Scissoring adds bit
    // 4, hence 0x17 below.
    EXPECT_EQ(RasterizerState(RasterizerState::SolidCullNone).value, 0x07u);
    EXPECT_EQ(RasterizerState(RasterizerState::SolidCullNoneScissor).value, 0x17u);
}

TEST(RenderState, SamplerPresetsFollowAddressAndFilter) {
    for (uint32 preset = 0; preset < SamplerState::PresetCount; ++preset) {
        SCOPED_TRACE(preset);
        const SamplerState s(preset);
        // A preset is address * 3 + filter: preset 7 has address 2 and filter 1. Filter 0 is
        // point, 1 is linear, and 2 is linear with an anisotropy of 16.
        const uint32 address = preset / 3, filter = preset % 3;
        EXPECT_EQ(s.addressU(), address);
        EXPECT_EQ(s.addressV(), address);
        EXPECT_EQ(s.addressW(), address);
        EXPECT_EQ(s.minLinear(), filter != 0);
        EXPECT_EQ(s.magLinear(), filter != 0);
        EXPECT_EQ(s.mipLinear(), filter != 0);
        EXPECT_EQ(s.maxAnisotropy(), filter == 2 ? 16u : 1u);
        EXPECT_EQ(s.lodBias, 0);
    }
    uint8 bytes[20];
    const SamplerState clampLinear(SamplerState::Default2D);
    std::memcpy(bytes, &clampLinear, 20);
    // Three address fields of 2 give 2 + 8 + 32, and linear min and mag add 64 and 128: 234, or
    // 0xEA. In the next byte, bit 0 is linear mip and an anisotropy of 1 sits above it, which
    // gives 3.
    EXPECT_EQ(bytes[0], 0xEA);
    EXPECT_EQ(bytes[1], 0x03);
}

TEST(RenderState, SamplerEqualityCoversTheBorderColour) {
    SamplerState a(9), b(9);
    EXPECT_EQ(a, b);
    // Only the border's alpha differs, so comparing the packed bits alone would wrongly find the
    // two equal.
    b.borderColor[3] = 1.0f;
    EXPECT_FALSE(a == b);
}

} // namespace render_state_test
} // namespace hvn
