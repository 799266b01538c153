#pragma once
// The texture subsystem: every GPU texture under a 32-bit ID in the table "Texture". ID 0 is the
// null texture, 16 x 16 yellow with mipmaps, which stands in for every texture that could not be
// made; IDs the table does not hold answer as the null texture for queries and views, and do
// nothing for the operations that change a texture. Application thread.
#include <array>
#include <memory>

#include "framework/core/engine/asset_id_table.hpp"
#include "framework/core/interfaces/texture.hpp"
#include "framework/graphics/texture_object_d3d11.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

namespace hvn {

class CTexture_D3D11 final : public IHalvernTexture {
public:
    CTexture_D3D11();
    ~CTexture_D3D11() override;

    // Takes the device from the graphics subsystem; throws EngineError without one.
    void init() override;
    // Throws EngineError "Null Texture initialization failed".
    void init(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context);

    uint32 create(const Image& image, TextureDesc desc) override;
    uint32 createMipped(const Image& image, const Array<Image>& mipmaps, TextureDesc desc) override;
    uint32 createDynamicFilled(const Point& size, const ColorF& color, const TextureFormat& format, TextureDesc desc) override;
    uint32 createDynamic(const Point& size, const void* pixels, uint32 stride, const TextureFormat& format, TextureDesc desc) override;
    uint32 createRT(const Grid<Float4>& grid) override;
    uint32 createRT(const Grid<Float2>& grid) override;
    uint32 createRT(const Grid<float>& grid) override;
    uint32 createRT(const Image& image) override;
    uint32 createRT(const Point& size, const TextureFormat& format) override;
    uint32 createMSRT(const Point& size, const TextureFormat& format) override;
    void release(uint32 id) override;

    Point getSize(uint32 id) override;
    TextureDesc getDesc(uint32 id) override;
    TextureFormat getFormat(uint32 id) override;

    void clearRT(uint32 id, const ColorF& color) override;
    void readRT(uint32 id, Grid<Float4>& out) override;
    void readRT(uint32 id, Grid<Float2>& out) override;
    void readRT(uint32 id, Grid<float>& out) override;
    void readRT(uint32 id, Image& out) override;
    void resolveMSRT(uint32 id) override;
    bool fill(uint32 id, const void* pixels, uint32 stride, bool wait) override;
    bool fill(uint32 id, const ColorF& color, bool wait) override;
    bool fillRegion(uint32 id, const void* pixels, uint32 stride, const Rect& rect, bool wait) override;
    bool fillRegion(uint32 id, const ColorF& color, const Rect& rect) override;

    // For the renderer: the render-target view (null for textures that are not targets) and the
    // shader-resource view (the null texture's for an ID the table does not hold).
    std::shared_ptr<sys::d3d11::RenderTargetView> getRTV(uint32 id);
    const std::shared_ptr<sys::d3d11::ShaderResourceView>* getSRV(uint32 id);
    // The texture object of id; null when the table does not hold it.
    Texture_D3D11* getObject(uint32 id) { return find(id); }
    // Whether the format can have 4x multisampled targets here (from init).
    bool supportsMSAA(const TextureFormat& format) const;

private:
    // The record of id, or null when the table does not hold it.
    Texture_D3D11* find(uint32 id) { return m_textures[id]; }
    // The record of id, or the null texture.
    Texture_D3D11& findOrNull(uint32 id);
    // Adds an initialised texture with its info text (0 when not initialised or out of IDs).
    uint32 add(std::unique_ptr<Texture_D3D11> texture, const char32_t* infoFormat);

    sys::d3d11::Device* m_device = nullptr;
    sys::d3d11::DeviceContext* m_context = nullptr;
    AssetIDTable<Texture_D3D11> m_textures{U"Texture"};
    std::array<bool, TextureFormat::Count> m_MSAAAvailable{};
};

} // namespace hvn
