#pragma once
// ZT_VERTEX: the player's own vertex, as the runtime's primitives hand it to the device.
#include <cstdint>

struct ZT_VERTEX {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f; // depth / 65535
    float w = 1.0f;
    std::uint32_t mul = 0;    // multiply colour, ARGB
    std::uint32_t offset = 0; // offset colour, ARGB; the device takes the first vertex's for a call
    float u = 0.0f;
    float v = 0.0f;
};
