float4 PS(float4 position : SV_POSITION) : SV_TARGET {
    return position +;
}
