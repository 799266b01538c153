#pragma once
// The immediate context. It keeps what the caller bound (holding a reference, as Direct3D does)
// and what GL has applied, and calls GL only for what changed. Offscreen targets are drawn with
// y flipped in clip space so that row 0 of every texture is the image's top; the window is drawn
// unflipped, so it shows the same picture the right way up.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "sys/d3d11/objects.hpp"
#include "sys/d3d11/types.hpp"

namespace hvn::sys::d3d11 {

class Device;

class DeviceContext {
public:
    DeviceContext(Device& device, detail::TokenPtr token);
    ~DeviceContext();
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    // Output merger. Only the first view is used (one colour target); no depth-stencil views.
    void OMSetRenderTargets(std::span<const std::shared_ptr<RenderTargetView>> views);
    void OMSetBlendState(const std::shared_ptr<BlendState>& state, const float blendFactor[4], uint32_t sampleMask);
    void OMSetDepthStencilState(const std::shared_ptr<DepthStencilState>& state, uint32_t stencilRef);
    // Clears the whole view; scissor, blend and write mask do not apply (as in Direct3D).
    void ClearRenderTargetView(const std::shared_ptr<RenderTargetView>& view, const float color[4]);

    // Rasterizer. Null state: the default description.
    void RSSetState(const std::shared_ptr<RasterizerState>& state);
    void RSSetViewports(std::span<const Viewport> viewports);
    void RSSetScissorRects(std::span<const Rect> rects);

    // Shaders and their resources. Textures are read by pixel shaders only.
    void VSSetShader(const std::shared_ptr<VertexShader>& shader);
    void PSSetShader(const std::shared_ptr<PixelShader>& shader);
    void VSSetConstantBuffers(uint32_t start, std::span<const std::shared_ptr<Buffer>> buffers);
    void PSSetConstantBuffers(uint32_t start, std::span<const std::shared_ptr<Buffer>> buffers);
    void PSSetShaderResources(uint32_t start, std::span<const std::shared_ptr<ShaderResourceView>> views);
    void PSSetSamplers(uint32_t start, std::span<const std::shared_ptr<SamplerState>> samplers);

    // Input assembler.
    void IASetInputLayout(const std::shared_ptr<InputLayout>& layout);
    void IASetVertexBuffers(uint32_t start, std::span<const std::shared_ptr<Buffer>> buffers, const uint32_t* strides,
                            const uint32_t* offsets);
    void IASetIndexBuffer(const std::shared_ptr<Buffer>& buffer, Format format, uint32_t offset);
    void IASetPrimitiveTopology(PrimitiveTopology topology);

    void Draw(uint32_t vertexCount, uint32_t startVertex);
    void DrawIndexed(uint32_t indexCount, uint32_t startIndex, int32_t baseVertex);

    // Dynamic buffers and textures (write), staging textures (read). Constant buffers of any usage
    // map for writing. Dynamic vertex and index buffers map GL's memory: WriteDiscard gives
    // storage no draw reads any more (contents undefined), WriteNoOverwrite the same storage
    // without waiting (the caller writes only what no queued draw reads); nothing is copied on
    // unmap. flags: MapFlagDoNotWait turns a map that would wait into kWasStillDrawing.
    Result Map(const std::shared_ptr<Buffer>& buffer, MapType type, MappedSubresource* out);
    Result Map(const std::shared_ptr<Buffer>& buffer, MapType type, uint32_t flags, MappedSubresource* out);
    void Unmap(const std::shared_ptr<Buffer>& buffer);
    // Textures map one mip level (subresource) at a time; the overloads without one take level 0.
    Result Map(const std::shared_ptr<Texture2D>& texture, MapType type, MappedSubresource* out);
    Result Map(const std::shared_ptr<Texture2D>& texture, uint32_t subresource, MapType type, uint32_t flags, MappedSubresource* out);
    void Unmap(const std::shared_ptr<Texture2D>& texture);
    void Unmap(const std::shared_ptr<Texture2D>& texture, uint32_t subresource);
    // Replaces the whole buffer's (or the box's) contents. Never reads past the resource's size.
    void UpdateSubresource(const std::shared_ptr<Buffer>& buffer, const void* data, size_t size);
    void UpdateSubresource(const std::shared_ptr<Texture2D>& texture, const Rect* box, const void* data, uint32_t rowPitch);
    void UpdateSubresource(const std::shared_ptr<Texture2D>& texture, uint32_t subresource, const Rect* box, const void* data,
                           uint32_t rowPitch);
    // Same-size copy of every level both have; a staging destination receives the pixels for Map (Read).
    void CopyResource(const std::shared_ptr<Texture2D>& dst, const std::shared_ptr<Texture2D>& src);
    // Copies srcBox (null: the whole level) of a source level to (dstX, dstY) of a destination
    // level; single-sampled textures of the same pixel size, staging ones included, not the back
    // buffer. Boxes that do not fit copy nothing.
    void CopySubresourceRegion(const std::shared_ptr<Texture2D>& dst, uint32_t dstSubresource, uint32_t dstX, uint32_t dstY,
                               const std::shared_ptr<Texture2D>& src, uint32_t srcSubresource, const Rect* srcBox);
    // Multisampled src into single-sampled dst of the same size; into the back buffer also from a
    // smaller src, which lands in its bottom-left corner (so that a driver can prepare the resolve
    // before the scene has its size).
    void ResolveSubresource(const std::shared_ptr<Texture2D>& dst, const std::shared_ptr<Texture2D>& src);
    void Flush();

    // GL state calls made so far (for tests of bind-on-change).
    uint64_t GetStateCallCount() const { return m_stateCalls; }
    // Bytes the layer itself copied into GL buffers so far (for tests of streaming uploads).
    uint64_t GetCopiedBufferBytes() const { return m_copiedBufferBytes; }

    // Internal: forget the window's target size after a resize.
    void backBufferResized();
    // Internal: the device bound a texture on the active unit.
    void forgetTextureBindings();
    // Internal: makes the texture's pending clear now (before it is presented).
    void makePendingClear(Texture2D& texture);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    uint64_t m_stateCalls = 0;
    uint64_t m_copiedBufferBytes = 0;
    friend struct Impl;
};

} // namespace hvn::sys::d3d11
