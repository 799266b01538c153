// Nine-tap Gaussian blur along g_direction in five linearly filtered samples (the caller sets a
// linear sampler). The weights sum to 1.
Texture2D g_texture0 : register(t0);
SamplerState g_sampler0 : register(s0);

cbuffer PSConstants2D : register(b0) {
    float4 g_colorAdd;
    float4 g_sdfParam;
    float2 g_pixelSize;
    float2 g_direction;
};

struct PSInput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

float4 PS(PSInput input) : SV_TARGET {
    const float2 step = g_direction * g_pixelSize;
    const float2 uv = input.uv;
    float4 color = 0.227027029 * g_texture0.Sample(g_sampler0, uv);
    color += 0.31621623 * (g_texture0.Sample(g_sampler0, uv + 1.38461542 * step) + g_texture0.Sample(g_sampler0, uv - 1.38461542 * step));
    color += 0.0702702701 * (g_texture0.Sample(g_sampler0, uv + 3.23076916 * step) + g_texture0.Sample(g_sampler0, uv - 3.23076916 * step));
    return color;
}
