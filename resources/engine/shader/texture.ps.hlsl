// Textured shapes: texel times vertex colour plus g_colorAdd; fully transparent texels are not drawn.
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
    const float4 c = g_texture0.Sample(g_sampler0, input.tex);
    if (c.a <= 0.0) discard;
    return c * input.color + g_colorAdd;
}
