// Dotted lines: one round dot every 2 units along tex.x; tex.y runs across the line.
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
    const float x = 1.0 - 2.0 * fmod(input.tex.x / 2.0, 1.0);
    const float d = (2.0 * x) * (2.0 * x) + input.tex.y * input.tex.y;
    const float d2 = d * d;
    const float d4 = d2 * d2;
    const float a = 1.0 - min(d4 * d4, 1.0);
    return float4(input.color.rgb, input.color.a * a) + g_colorAdd;
}
