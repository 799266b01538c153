// texture.ps without its discard, for the draws where a texel of alpha 0 leaves the target as it
// was anyway (the renderer picks it; see CRenderer2D_D3D11::replay). On the software rasteriser a
// discard costs a sprite's shading about a sixth more time for the same instructions: the mask it
// leaves varies from block to block of pixels.
Texture2D g_texture0 : register(t0);
SamplerState g_sampler0 : register(s0);

cbuffer PSConstants2D : register(b0) {
    float4 g_colorAdd;
    float4 g_sdfParam;
    float4 g_internal;
};

struct PSInput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 tex : TEXCOORD0;
};

float4 PS(PSInput input) : SV_TARGET {
    return g_texture0.Sample(g_sampler0, input.tex) * input.color + g_colorAdd;
}
