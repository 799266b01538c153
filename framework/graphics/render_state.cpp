#include "framework/core/interfaces/render_state.hpp"

#include <cassert>

namespace hvn {

namespace {

// Alpha equation of every blend preset: source ZERO, destination ONE, ADD (the target's alpha is
// kept), write mask 15.
constexpr uint32 kBlendPresets[BlendState::PresetCount] = {
    0x220E262F,  // SRC_ALPHA, INV_SRC_ALPHA, ADD
    0x220E2617,  // ONE, INV_SRC_ALPHA, ADD (premultiplied)
    0x220E262E,  // blending off
    0x220E222F,  // SRC_ALPHA, ONE, ADD (additive)
    0x220E622F,  // SRC_ALPHA, ONE, REV_SUBTRACT (subtractive)
    0x220E230F,  // ZERO, SRC_COLOR, ADD (multiply)
    0x220E234F,  // DEST_COLOR, SRC_COLOR, ADD
};

constexpr uint64 kRasterizerPresets[RasterizerState::PresetCount] = {
    0x0F, 0x0B, 0x07, 0x0E, 0x0A, 0x06, 0x47, 0x1F, 0x1B, 0x17, 0x1E, 0x1A, 0x16, 0x57,
};

// First two bytes of the sampler presets (byte 0 low).
constexpr uint16 kSamplerPresets[SamplerState::PresetCount] = {
    0x0200, 0x03C0, 0x21C0,  // repeat
    0x0215, 0x03D5, 0x21D5,  // mirror
    0x022A, 0x03EA, 0x21EA,  // clamp
    0x023F, 0x03FF, 0x21FF,  // border
};

} // namespace

BlendState::BlendState(uint32 preset) {
    assert(preset < PresetCount && "BlendState: preset index out of range");
    value = kBlendPresets[preset < PresetCount ? preset : 0];
}

RasterizerState::RasterizerState(uint32 preset) {
    assert(preset < PresetCount && "RasterizerState: preset index out of range");
    value = kRasterizerPresets[preset < PresetCount ? preset : 0];
}

SamplerState::SamplerState(uint32 preset) {
    assert(preset < PresetCount && "SamplerState: preset index out of range");
    const uint16 packed = kSamplerPresets[preset < PresetCount ? preset : Default2D];
    bits = {uint8(packed & 0xFF), uint8(packed >> 8)};
}

} // namespace hvn
