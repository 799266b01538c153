// The player's colour adjustment of the game screen: contrast, then saturation, then brightness
// (the constants in slot 1), then the vertex colour and the renderer's add colour as for any
// textured draw. The default settings give contrast 1, saturation 0, brightness 0: no change.
Texture2D g_texture0 : register(t0);
SamplerState g_sampler0 : register(s0);

cbuffer PSConstants2D : register(b0) {
    float4 g_colorAdd;
    float4 g_sdfParam;
    float4 g_internal;
};

cbuffer PSConstantsAdjust : register(b1) {
    float4 g_adjust; // brightness offset, contrast exponent, saturation amount, unused
};

struct PSInput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 tex : TEXCOORD0;
};

float4 PS(PSInput input) : SV_TARGET {
    const float4 texel = g_texture0.Sample(g_sampler0, input.tex);
    float3 c = texel.rgb;
    const float co = g_adjust.y;
    // The exponent picks the curve, whatever the colour.
    if (co < 0.5) {
        c = pow(abs(c) * 2.0, co) * 0.5;
    } else {
        c = 1.0 - pow(abs(1.0 - c) * 2.0, co) * 0.5;
    }
    const float gray = dot(c, float3(0.3, 0.59, 0.11));
    c = lerp(c, float3(gray, gray, gray), g_adjust.z);
    c = c + g_adjust.x;
    return float4(c, texel.a) * input.color + g_colorAdd;
}
