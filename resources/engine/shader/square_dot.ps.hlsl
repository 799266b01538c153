// Dashed lines: dashes 2 units long with gaps of 1 along tex.x; tex.y is the width of the soft
// end of each dash.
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
    const float x = 3.0 * fmod(input.tex.x / 3.0, 1.0) - 1.0;
    const float ax = abs(x);
    float a = 0.0;
    if (ax < 1.0 - input.tex.y) {
        a = 1.0;
    } else if (ax < 1.0) {
        a = (1.0 - ax) / input.tex.y;
    }
    return float4(input.color.rgb, input.color.a * a) + g_colorAdd;
}
