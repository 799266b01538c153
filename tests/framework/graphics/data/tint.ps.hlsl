cbuffer PSConstants2D : register(b0) { float4 g_colorAdd; };
float4 PS(float4 position : SV_POSITION, float4 color : COLOR0) : SV_TARGET {
    return color + g_colorAdd;
}
