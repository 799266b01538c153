float4 main(float4 position : SV_POSITION) : SV_TARGET { return position; }
