#pragma once
// A render sink that hands every call to another sink: a test or fuzz sink derives from it and
// overrides only the calls it watches.
#include <cstdint>
#include <optional>

#include "shell/zt_render_sink.hpp"

namespace hvn::test {

class ForwardingSink : public ZT_RENDER_SINK {
public:
    // `to` is only bound here, so it may be a member of the derived sink not yet made.
    explicit ForwardingSink(ZT_RENDER_SINK& to) : m_to(to) {}

    hvn::IHalvernRenderer2D& Shapes() override { return m_to.Shapes(); }
    hvn::BlendState GetBlendState() const override { return m_to.GetBlendState(); }
    void SetBlendState(hvn::BlendState state) override { m_to.SetBlendState(state); }
    void SetSamplerState(const hvn::SamplerState& state) override { m_to.SetSamplerState(state); }
    hvn::Float4 GetColorAdd() const override { return m_to.GetColorAdd(); }
    void SetColorAdd(const hvn::Float4& color) override { m_to.SetColorAdd(color); }
    hvn::Float4 GetColorMul() const override { return m_to.GetColorMul(); }
    void SetColorMul(const hvn::Float4& color) override { m_to.SetColorMul(color); }
    void DrawMesh(const hvn::Mesh2D& mesh, const hvn::Texture* texture) override { m_to.DrawMesh(mesh, texture); }
    hvn::RenderTexture CreateRenderTexture(std::int32_t width, std::int32_t height, const hvn::Float4& clear) override {
        return m_to.CreateRenderTexture(width, height, clear);
    }
    void ClearRenderTexture(const hvn::RenderTexture& target, const hvn::Float4& color) override {
        m_to.ClearRenderTexture(target, color);
    }
    std::optional<hvn::RenderTexture> GetRenderTarget() const override { return m_to.GetRenderTarget(); }
    void SetRenderTarget(const std::optional<hvn::RenderTexture>& target) override { m_to.SetRenderTarget(target); }
    const hvn::Texture* TextureOf(const QD_TEXTURE& image) override { return m_to.TextureOf(image); }
    void SetAdjustShader(const std::optional<hvn::Float4>& constants) override { m_to.SetAdjustShader(constants); }
    void GaussianBlur(const hvn::RenderTexture& from, const hvn::RenderTexture& to, const hvn::Vec2& direction) override {
        m_to.GaussianBlur(from, to, direction);
    }

private:
    ZT_RENDER_SINK& m_to;
};

} // namespace hvn::test
