// One triangle that covers the viewport, from the vertex index alone (no vertex buffer).
struct VSOutput {
    float4 position : SV_POSITION;
    float4 color : COLOR0;
    float2 uv : TEXCOORD0;
};

VSOutput VS(uint id : SV_VertexID) {
    VSOutput output;
    const float2 uv = float2((id << 1) & 2, id & 2);
    output.position = float4(uv * float2(2.0, -2.0) + float2(-1.0, 1.0), 0.0, 1.0);
    output.color = float4(1.0, 1.0, 1.0, 1.0);
    output.uv = uv;
    return output;
}
