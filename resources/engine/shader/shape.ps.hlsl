// Untextured shapes: the vertex colour plus g_colorAdd.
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
    return input.color + g_colorAdd;
}
