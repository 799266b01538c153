// The full-screen triangle with texture coordinates in texels of the scene (its size in
// g_texScale), for reading the multisampled scene texel by texel.
cbuffer VSConstantsFullscreenTriangle : register(b0) {
    float4 g_texScale;
};

struct VSOutput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 tex : TEXCOORD0;
};

VSOutput VS(uint id : SV_VertexID) {
    VSOutput output;
    const float x = float(id >> 1);
    const float y = float(id & 1);
    output.position = float4(4.0 * x - 1.0, 4.0 * y - 1.0, 0.0, 1.0);
    output.color = float4(1.0, 1.0, 1.0, 1.0);
    output.tex = float2(2.0 * x * g_texScale.x, (1.0 - 2.0 * y) * g_texScale.y);
    return output;
}
