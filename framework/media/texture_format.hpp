/*
 * Gives textures their pixel format and their sRGB, mipmap or SDF choice as small constant values.
 * A TextureFormat stores nothing but an enum number; its property accessors use that number to
 * look up a row of a constant table, while copying and comparing work on the number alone.
 * TextureDesc is separate from the format and is split into yes/no questions by the two helpers in
 * detail.
 */
#pragma once
// Texture pixel formats and the descriptions textures are made with.
#include "framework/core/base/types.hpp"

namespace hvn {

// The numbers are row positions in the property table, so renumbering an entry means moving its
// row too.
enum class TextureFormatValue : uint32 {
    Unknown = 0,
    R8G8B8A8_Unorm = 1,
    R8G8B8A8_Unorm_SRGB = 2,
    R16G16_Float = 3,
    R32_Float = 4,
    R10G10B10A2_Unorm = 5,
    R11G11B10_UFloat = 6,
    R16G16B16A16_Float = 7,
    R32G32_Float = 8,
    R32G32B32A32_Float = 9,
};

// One format with its properties from the built-in table.
class TextureFormat {
public:
    // Must stay one above the largest TextureFormatValue, now 9; property() uses it as its bound.
    static constexpr uint32 Count = 10;

    struct Property {
        const char32_t* name;
        uint32 DXGIFormat;
        int32 GLInternalFormat, GLFormat, GLType;
        // Bytes for one whole pixel, not per channel: R32G32_Float has 2 channels and 8 bytes.
        uint32 pixelSize;
        uint32 num_channels;
        bool isSRGB;
    };

    constexpr TextureFormat() = default;
    // Left implicit so that a plain TextureFormatValue can be passed where a format is expected.
    constexpr TextureFormat(TextureFormatValue value) noexcept : m_value(value) {}

    constexpr TextureFormatValue value() const noexcept { return m_value; }
    // Values outside the table read as Unknown.
    const Property& property() const noexcept;
    const char32_t* name() const noexcept { return property().name; }
    uint32 DXGIFormat() const noexcept { return property().DXGIFormat; }
    uint32 pixelSize() const noexcept { return property().pixelSize; }
    uint32 num_channels() const noexcept { return property().num_channels; }
    bool isSRGB() const noexcept { return property().isSRGB; }

    friend constexpr bool operator==(const TextureFormat&, const TextureFormat&) = default;

    // Only declared here, because the class is still incomplete inside its own body; the inline
    // constexpr definitions follow it.
    static const TextureFormat Unknown, R8G8B8A8_Unorm, R8G8B8A8_Unorm_SRGB, R16G16_Float, R32_Float, R10G10B10A2_Unorm,
        R11G11B10_UFloat, R16G16B16A16_Float, R32G32_Float, R32G32B32A32_Float;

private:
    TextureFormatValue m_value = TextureFormatValue::Unknown;
};

inline constexpr TextureFormat TextureFormat::Unknown{TextureFormatValue::Unknown};
inline constexpr TextureFormat TextureFormat::R8G8B8A8_Unorm{TextureFormatValue::R8G8B8A8_Unorm};
inline constexpr TextureFormat TextureFormat::R8G8B8A8_Unorm_SRGB{TextureFormatValue::R8G8B8A8_Unorm_SRGB};
inline constexpr TextureFormat TextureFormat::R16G16_Float{TextureFormatValue::R16G16_Float};
inline constexpr TextureFormat TextureFormat::R32_Float{TextureFormatValue::R32_Float};
inline constexpr TextureFormat TextureFormat::R10G10B10A2_Unorm{TextureFormatValue::R10G10B10A2_Unorm};
inline constexpr TextureFormat TextureFormat::R11G11B10_UFloat{TextureFormatValue::R11G11B10_UFloat};
inline constexpr TextureFormat TextureFormat::R16G16B16A16_Float{TextureFormatValue::R16G16B16A16_Float};
inline constexpr TextureFormat TextureFormat::R32G32_Float{TextureFormatValue::R32G32_Float};
inline constexpr TextureFormat TextureFormat::R32G32B32A32_Float{TextureFormatValue::R32G32B32A32_Float};

// For3D is a second name of MippedSRGB.
enum class TextureDesc : uint32 {
    Unmipped = 0,
    UnmippedSRGB = 1,
    Mipped = 2,
    MippedSRGB = 3,
    SDF = 4,
    For3D = MippedSRGB,
};

namespace detail {
// SDF answers false here and in IsMipped, while For3D, sharing MippedSRGB's value, answers true in
// both.
constexpr bool IsSRGB(TextureDesc desc) noexcept { return desc == TextureDesc::UnmippedSRGB || desc == TextureDesc::MippedSRGB; }
constexpr bool IsMipped(TextureDesc desc) noexcept { return desc == TextureDesc::Mipped || desc == TextureDesc::MippedSRGB; }
} // namespace detail

} // namespace hvn
