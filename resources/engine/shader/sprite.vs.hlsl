// Every 2D shape and sprite: the vertex moved by the transform the renderer packs into two rows
// (linear part and translation, projection included), its colour multiplied by g_colorMul.
cbuffer VSConstants2D : register(b0) {
    float4 g_transform[2];
    float4 g_colorMul;
};

struct VSInput {
    float2 position : POSITION;
    float2 tex : TEXCOORD0;
    float4 color : COLOR0;
};

struct VSOutput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 tex : TEXCOORD0;
};

VSOutput VS(VSInput input) {
    VSOutput output;
    const float4 t0 = g_transform[0];
    const float4 t1 = g_transform[1];
    output.position = float4(input.position.x * t0.x + input.position.y * t1.x + t0.z,
                             input.position.x * t0.y + input.position.y * t1.y + t0.w, t1.z, t1.w);
    output.color = input.color * g_colorMul;
    output.tex = input.tex;
    return output;
}
