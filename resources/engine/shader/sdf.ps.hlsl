// Multi-channel signed-distance-field glyphs; g_sdfParam.x is the field's distance range in texels.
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

float median(float r, float g, float b) {
    return max(min(r, g), min(max(r, g), b));
}

float4 PS(PSInput input) : SV_TARGET {
    const float2 w = abs(ddx(input.tex)) + abs(ddy(input.tex));
    float width;
    float height;
    g_texture0.GetDimensions(width, height);
    const float range = g_sdfParam.x / width * 0.5 / w.x + g_sdfParam.x / height * 0.5 / w.y;
    const float4 s = g_texture0.Sample(g_sampler0, input.tex);
    const float m = median(s.r, s.g, s.b);
    const float a = saturate((m - 0.5) * range + 0.5);
    return float4(input.color.rgb, input.color.a * a) + g_colorAdd;
}
