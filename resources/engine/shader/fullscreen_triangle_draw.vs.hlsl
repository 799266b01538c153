// One triangle covering the viewport, made from the vertex number alone (no vertex buffer);
// texture coordinate (0, 0) at the viewport's top-left, (1, 1) at its bottom-right.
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
    output.tex = float2(2.0 * x, 1.0 - 2.0 * y);
    return output;
}
