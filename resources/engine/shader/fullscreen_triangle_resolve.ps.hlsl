// Resolve and draw in one pass: the mean of the four samples of the scene texel under the pixel.
Texture2DMS<float4> g_texture0 : register(t0);

struct PSInput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 tex : TEXCOORD0;
};

float4 PS(PSInput input) : SV_TARGET {
    const int2 p = int2(input.tex);
    const float3 sum = g_texture0.Load(p, 0).rgb + g_texture0.Load(p, 1).rgb + g_texture0.Load(p, 2).rgb + g_texture0.Load(p, 3).rgb;
    return float4(sum * 0.25, 1.0);
}
