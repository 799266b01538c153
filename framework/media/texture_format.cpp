/*
 * Holds the constant table behind TextureFormat's property queries and the lookup that picks a row
 * by the format's numeric value.
 */
#include "framework/media/texture_format.hpp"

namespace hvn {
namespace {

// Row i describes the TextureFormatValue numbered i, so a new format needs its row at that same
// position and a larger Count.
constexpr TextureFormat::Property kProperties[TextureFormat::Count] = {
    {U"Unknown", 0, 0, 0, 0, 0, 0, false},
    {U"R8G8B8A8_Unorm", 28, 0x8058, 0x1908, 0x1401, 4, 4, false},
    {U"R8G8B8A8_Unorm_SRGB", 29, 0x8C43, 0x1908, 0x1401, 4, 4, true},
    {U"R16G16_Float", 34, 0x822F, 0x8227, 0x140B, 4, 2, false},
    {U"R32_Float", 41, 0x822E, 0x1903, 0x1406, 4, 1, false},
    {U"R10G10B10A2_Unorm", 24, 0x8059, 0x1908, 0x8036, 4, 4, false},
    {U"R11G11B10_UFloat", 26, 0x8C3A, 0x1907, 0x1406, 4, 3, false},
    {U"R16G16B16A16_Float", 10, 0x881A, 0x1908, 0x140B, 8, 4, false},
    {U"R32G32_Float", 16, 0x8230, 0x8227, 0x1406, 8, 2, false},
    {U"R32G32B32A32_Float", 2, 0x8814, 0x1908, 0x1406, 16, 4, false},
};

} // namespace

const TextureFormat::Property& TextureFormat::property() const noexcept {
    // Being unsigned, the index needs a single upper-bound test.
    const uint32 index = static_cast<uint32>(m_value);
    return kProperties[index < Count ? index : 0];
}

} // namespace hvn
