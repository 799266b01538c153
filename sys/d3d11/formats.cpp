/*
 * Maps each listed format to its byte size, its GL storage and transfer enums, and its
 * vertex-attribute traits. Both lookups read one constant table: FindFormat scans it by format
 * value, and FormatSize goes through FindFormat and turns a miss into 0.
 */
#include "sys/d3d11/formats.hpp"

#include "sys/d3d11/gl.hpp"

namespace hvn::sys::d3d11 {
namespace detail {

namespace {
// Rows are matched by their format field, so their order carries no meaning. The two UInt rows
// have 0 for storage and transfer format but keep a type and component count. B8G8R8A8_UNorm is
// stored as GL_RGBA8; only its transfer format, GL_BGRA, swaps red and blue.
constexpr FormatInfo kFormats[] = {
    {Format::R32G32B32A32_Float, 16, GL_RGBA32F, GL_RGBA, GL_FLOAT, 4, false, false, false},
    {Format::R32G32B32_Float, 12, GL_RGB32F, GL_RGB, GL_FLOAT, 3, false, false, false},
    {Format::R16G16B16A16_Float, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 4, false, false, false},
    {Format::R32G32_Float, 8, GL_RG32F, GL_RG, GL_FLOAT, 2, false, false, false},
    {Format::R10G10B10A2_UNorm, 4, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, true, false, false},
    {Format::R11G11B10_UFloat, 4, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 3, false, false, false},
    {Format::R16G16_Float, 4, GL_RG16F, GL_RG, GL_HALF_FLOAT, 2, false, false, false},
    {Format::R8G8B8A8_UNorm, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, true, false, false},
    {Format::R8G8B8A8_UNorm_SRGB, 4, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, true, false, true},
    {Format::R16_UInt, 2, 0, 0, GL_UNSIGNED_SHORT, 1, false, true, false},
    {Format::R32_Float, 4, GL_R32F, GL_RED, GL_FLOAT, 1, false, false, false},
    {Format::R32_UInt, 4, 0, 0, GL_UNSIGNED_INT, 1, false, true, false},
    {Format::R8_UNorm, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, true, false, false},
    {Format::B8G8R8A8_UNorm, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, true, false, false},
};
} // namespace

const FormatInfo* FindFormat(Format format) {
    for (const FormatInfo& f : kFormats) {
        // Points into the constant table, so it stays valid and the caller must not free it.
        if (f.format == format) return &f;
    }
    return nullptr;
}

} // namespace detail

uint32_t FormatSize(Format format) {
    const detail::FormatInfo* f = detail::FindFormat(format);
    return f ? f->size : 0;
}

} // namespace hvn::sys::d3d11
