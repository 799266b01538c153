// The average of the four samples of the multisampled scene texel under the pixel (nearest texel).
Texture2DMS<float4> g_texture0 : register(t0);

cbuffer SceneConstants : register(b0) {
    float2 g_sceneSize;
};

struct PSInput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

float4 PS(PSInput input) : SV_TARGET {
    const int2 texel = int2(min(input.uv * g_sceneSize, g_sceneSize - 1.0));
    return (g_texture0.Load(texel, 0) + g_texture0.Load(texel, 1) + g_texture0.Load(texel, 2) + g_texture0.Load(texel, 3)) * 0.25;
}
