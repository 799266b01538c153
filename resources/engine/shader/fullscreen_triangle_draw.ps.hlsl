// The single-sample scene, sampled; the window gets alpha 1.
Texture2D g_texture0 : register(t0);
SamplerState g_sampler0 : register(s0);

struct PSInput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 tex : TEXCOORD0;
};

float4 PS(PSInput input) : SV_TARGET {
    return float4(g_texture0.Sample(g_sampler0, input.tex).rgb, 1.0);
}
