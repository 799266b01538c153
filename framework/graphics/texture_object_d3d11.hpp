#pragma once
// Texture_D3D11: one GPU texture of the texture subsystem, in one of its kinds (immutable, dynamic
// with a CPU-writable copy, render target, 4x multisampled render target), with its views, fills,
// clear, resolve and read-back.
#include <memory>

#include "framework/core/base/grid.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/media/image.hpp"
#include "framework/media/texture_format.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

namespace hvn {

enum class TextureType : uint32 { Normal = 0, Dynamic = 1, Render = 2, MSRender = 3 };

// The kind's name as the creation log writes it.
const char32_t* TextureTypeName(TextureType type) noexcept;

// A texture's own description.
struct D3D11Texture2DDesc {
    Point size{0, 0};
    TextureFormat format;
    TextureDesc desc = TextureDesc::Unmipped;
    uint32 mipLevels = 1;
    uint32 sampleCount = 1;
    uint32 sampleQuality = 0;
    sys::d3d11::Usage usage = sys::d3d11::Usage::Default;
    uint32 bindFlags = 0;
    uint32 CPUAccessFlags = 0;
    uint32 miscFlags = 0;

    sys::d3d11::Texture2DDesc makeTEXTURE2D_DESC() const;
    bool isSRGB() const { return format.isSRGB(); }
    uint32 rowPitch() const { return uint32(size.x) * format.pixelSize(); }
};

class Texture_D3D11 {
public:
    // Largest side of the dynamic and render kinds; larger (or below 1) stays uninitialised.
    static constexpr int32 MaxSide = 8192;

    struct Dynamic {};
    struct Render {};
    struct MSRender {};

    // Normal: level i + 1 is mipmaps[i] (none for the first form).
    Texture_D3D11(sys::d3d11::Device* device, const Image& image, const Array<Image>& mipmaps, TextureDesc desc);
    Texture_D3D11(sys::d3d11::Device* device, const Image& image, TextureDesc desc);
    Texture_D3D11(Dynamic, sys::d3d11::Device* device, const Point& size, const void* pixels, uint32 stride,
                  const TextureFormat& format, TextureDesc desc);
    Texture_D3D11(MSRender, sys::d3d11::Device* device, const Point& size, const TextureFormat& format, TextureDesc desc);
    Texture_D3D11(Render, sys::d3d11::Device* device, const Point& size, const TextureFormat& format, TextureDesc desc);
    Texture_D3D11(Render, sys::d3d11::Device* device, const Grid<float>& grid, const TextureFormat& format, TextureDesc desc);
    Texture_D3D11(Render, sys::d3d11::Device* device, const Grid<Float2>& grid, const TextureFormat& format, TextureDesc desc);
    Texture_D3D11(Render, sys::d3d11::Device* device, const Grid<Float4>& grid, const TextureFormat& format, TextureDesc desc);
    Texture_D3D11(Render, sys::d3d11::Device* device, const Image& image, const TextureFormat& format, TextureDesc desc);

    bool isInitialized() const noexcept { return m_initialized; }
    const D3D11Texture2DDesc& getDesc() const noexcept { return m_desc; }
    TextureType getType() const noexcept { return m_type; }
    const std::shared_ptr<sys::d3d11::ShaderResourceView>* getSRV() const noexcept { return &m_shaderResourceView; }
    const std::shared_ptr<sys::d3d11::RenderTargetView>& getRTV() const noexcept { return m_renderTargetView; }
    // The single-sample texture shaders sample (the resolve target of a multisampled one).
    const std::shared_ptr<sys::d3d11::Texture2D>& getTexture() const noexcept { return m_texture; }
    bool hasStagingTexture() const noexcept { return m_stagingTexture != nullptr; }

    void clearRT(sys::d3d11::DeviceContext* context, const ColorF& color);
    bool fill(sys::d3d11::DeviceContext* context, const ColorF& color, bool wait);
    bool fill(sys::d3d11::DeviceContext* context, const void* pixels, uint32 stride, bool wait);
    bool fillRegion(sys::d3d11::DeviceContext* context, const ColorF& color, const Rect& rect);
    bool fillRegion(sys::d3d11::DeviceContext* context, const void* pixels, uint32 stride, const Rect& rect, bool wait);
    void readRT(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context, Grid<float>& out);
    void readRT(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context, Grid<Float2>& out);
    void readRT(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context, Grid<Float4>& out);
    void readRT(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context, Image& out);
    void resolveMS(sys::d3d11::DeviceContext* context);

private:
    Texture_D3D11(const D3D11Texture2DDesc& desc);
    // Creates the kind's objects; initial: one entry per mip level, or null.
    void build(sys::d3d11::Device* device, TextureType type, const sys::d3d11::SubresourceData* initial);
    static bool SideInRange(int64 side) { return 1 <= side && side <= MaxSide; }
    // Maps the staging copy for writing; null (unmapped) when it cannot, or its pitch is too small.
    void* mapForWrite(sys::d3d11::DeviceContext* context, bool wait, uint32& rowPitch);
    // Copies the texture into the staging copy (made on first use) and maps it; null when it cannot.
    const uint8* mapForRead(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context, uint32& rowPitch);
    template <class Element>
    void readInto(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context, Grid<Element>& out,
                  TextureFormatValue accepted, const char32_t* message);

    std::shared_ptr<sys::d3d11::Texture2D> m_texture;
    std::shared_ptr<sys::d3d11::Texture2D> m_multiSampledTexture;
    std::shared_ptr<sys::d3d11::Texture2D> m_stagingTexture;
    std::shared_ptr<sys::d3d11::RenderTargetView> m_renderTargetView;
    std::shared_ptr<sys::d3d11::ShaderResourceView> m_shaderResourceView;
    D3D11Texture2DDesc m_desc;
    TextureType m_type = TextureType::Normal;
    bool m_initialized = false;
};

} // namespace hvn
