#pragma once
// ZT_RECORDING_SINK: the shell's render seam over the recording renderer. Shapes go to a
// RecordingRenderer2D; meshes, target creations and clears are recorded here with the states in
// force, so the device's drawing can be checked without a GPU.
#include <map>
#include <vector>

#include "framework/graphics/renderer2d_recording.hpp"
#include "shell/zt_render_sink.hpp"

struct ZT_RECORDED_MESH {
    hvn::Mesh2D mesh;
    hvn::AssetID texture = 0; // 0: untextured or the null texture
    bool textured = false;
    hvn::BlendState blend;
    hvn::Float4 colorAdd;
    hvn::Float4 colorMul;
    hvn::AssetID target = 0; // 0: the back buffer
    std::optional<hvn::Float4> adjust; // the colour-adjust shader's constants while it is set
};

struct ZT_RECORDED_BLUR {
    hvn::AssetID from = 0;
    hvn::AssetID to = 0;
    hvn::Vec2 direction;
};

struct ZT_RECORDED_TARGET {
    hvn::AssetID id = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    hvn::Float4 clear;
};

class ZT_RECORDING_SINK final : public ZT_RENDER_SINK {
public:
    hvn::IHalvernRenderer2D& Shapes() override { return renderer; }
    hvn::BlendState GetBlendState() const override { return blend; }
    void SetBlendState(hvn::BlendState state) override { blend = state; }
    void SetSamplerState(const hvn::SamplerState& state) override { sampler = state; }
    hvn::Float4 GetColorAdd() const override { return colorAdd; }
    void SetColorAdd(const hvn::Float4& color) override { colorAdd = color; }
    hvn::Float4 GetColorMul() const override { return colorMul; }
    void SetColorMul(const hvn::Float4& color) override { colorMul = color; }
    void DrawMesh(const hvn::Mesh2D& mesh, const hvn::Texture* texture) override;
    hvn::RenderTexture CreateRenderTexture(std::int32_t width, std::int32_t height,
                                           const hvn::Float4& clear) override;
    void ClearRenderTexture(const hvn::RenderTexture& target, const hvn::Float4& color) override;
    std::optional<hvn::RenderTexture> GetRenderTarget() const override { return target; }
    void SetRenderTarget(const std::optional<hvn::RenderTexture>& to) override { target = to; }
    // One texture per image reference, made on first use; none without a decoded, non-empty image.
    const hvn::Texture* TextureOf(const QD_TEXTURE& image) override;
    void SetAdjustShader(const std::optional<hvn::Float4>& constants) override { adjust = constants; }
    void GaussianBlur(const hvn::RenderTexture& from, const hvn::RenderTexture& to,
                      const hvn::Vec2& direction) override {
        blurs.push_back({from.id(), to.id(), direction});
    }

    hvn::RecordingRenderer2D renderer;
    hvn::BlendState blend;
    hvn::SamplerState sampler{hvn::SamplerState::Default2D};
    hvn::Float4 colorAdd{0.0f, 0.0f, 0.0f, 0.0f};
    hvn::Float4 colorMul{1.0f, 1.0f, 1.0f, 1.0f};
    std::optional<hvn::RenderTexture> target;
    std::optional<hvn::Float4> adjust;

    std::vector<ZT_RECORDED_MESH> meshes;
    std::vector<ZT_RECORDED_BLUR> blurs;
    std::vector<ZT_RECORDED_TARGET> created;
    std::vector<std::pair<hvn::AssetID, hvn::Float4>> clears;

private:
    hvn::AssetID NextId() { return ++m_lastId; }

    hvn::AssetID m_lastId = 0;
    std::map<const QD_TEXTURE*, hvn::Texture> m_textures;
};
