#pragma once
// ZT_GPU_SINK: the shell's render seam over the real 2D renderer. States, colours and render
// targets are the renderer's own; meshes go into its command buffer; render textures are made
// and cleared through the texture handles. ZT_RECORDING_SINK stays the stand-in for tests.
// Application thread only; the renderer must outlive the sink.
#include "framework/graphics/constant_buffer_base.hpp"
#include "framework/graphics/shader_handles.hpp"
#include "shell/zt_render_sink.hpp"

class ZT_GPU_SINK final : public ZT_RENDER_SINK {
public:
    explicit ZT_GPU_SINK(hvn::IHalvernRenderer2D& renderer) : m_renderer(renderer) {}

    hvn::IHalvernRenderer2D& Shapes() override { return m_renderer; }
    hvn::BlendState GetBlendState() const override { return m_renderer.getBlendState(); }
    void SetBlendState(hvn::BlendState state) override { m_renderer.setBlendState(state); }
    // Pixel-shader slot 0.
    void SetSamplerState(const hvn::SamplerState& state) override { m_renderer.setSamplerState(0, state); }
    hvn::Float4 GetColorAdd() const override { return m_renderer.getColorAdd().toFloat4(); }
    void SetColorAdd(const hvn::Float4& color) override { m_renderer.setColorAdd(color); }
    hvn::Float4 GetColorMul() const override { return m_renderer.getColorMul().toFloat4(); }
    void SetColorMul(const hvn::Float4& color) override { m_renderer.setColorMul(color); }
    void DrawMesh(const hvn::Mesh2D& mesh, const hvn::Texture* texture) override;
    hvn::RenderTexture CreateRenderTexture(std::int32_t width, std::int32_t height,
                                           const hvn::Float4& clear) override;
    void ClearRenderTexture(const hvn::RenderTexture& target, const hvn::Float4& color) override;
    std::optional<hvn::RenderTexture> GetRenderTarget() const override;
    // Also sets the viewport to the whole target.
    void SetRenderTarget(const std::optional<hvn::RenderTexture>& target) override;
    // The texture the image reference made with its image; none before it has one.
    const hvn::Texture* TextureOf(const QD_TEXTURE& image) override;
    // The shader is made at its first use; when it cannot be made the screen draws unadjusted.
    void SetAdjustShader(const std::optional<hvn::Float4>& constants) override;
    void GaussianBlur(const hvn::RenderTexture& from, const hvn::RenderTexture& to,
                      const hvn::Vec2& direction) override;

private:
    hvn::IHalvernRenderer2D& m_renderer;
    std::optional<hvn::PixelShader> m_adjust;
    hvn::detail::ConstantBufferBase m_adjustConstants{sizeof(hvn::Float4)};
};
