#pragma once
// Internal: how each format is stored and read in GL.
#include <cstdint>

#include "sys/d3d11/types.hpp"

namespace hvn::sys::d3d11::detail {

struct FormatInfo {
    Format format;
    uint32_t size;            // bytes per pixel or element
    uint32_t internalFormat;  // GL texture storage; 0: not a texture format
    uint32_t pixelFormat;     // GL transfer format
    uint32_t pixelType;       // GL transfer type
    int32_t components;       // as a vertex attribute
    bool normalized;          // as a vertex attribute
    bool integer;             // as a vertex attribute (glVertexAttribIPointer)
    bool srgb;
};

// Null for formats the layer does not know.
const FormatInfo* FindFormat(Format format);

} // namespace hvn::sys::d3d11::detail
