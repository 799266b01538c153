// The texel of g_texture0 at the texture coordinate; the vertex colour is ignored.
Texture2D g_texture0 : register(t0);
SamplerState g_sampler0 : register(s0);

struct PSInput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

float4 PS(PSInput input) : SV_TARGET {
    return g_texture0.Sample(g_sampler0, input.uv);
}
