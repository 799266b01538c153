#pragma once
// What the shell's device draws through: the 2D renderer's shapes, its blend and sampler states,
// colour add and multiply, textured and untextured meshes, and render targets.
// ZT_GPU_SINK draws through the real 2D renderer; ZT_RECORDING_SINK records for tests.
#include <cstdint>
#include <optional>

#include "framework/core/interfaces/render_state.hpp"
#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/core/values/vector2d.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/graphics/renderer2d_handles.hpp"
#include "framework/math/mesh2d.hpp"

class QD_TEXTURE;

class ZT_RENDER_SINK {
public:
    virtual ~ZT_RENDER_SINK() = default;

    virtual hvn::IHalvernRenderer2D& Shapes() = 0;

    virtual hvn::BlendState GetBlendState() const = 0;
    virtual void SetBlendState(hvn::BlendState state) = 0;
    virtual void SetSamplerState(const hvn::SamplerState& state) = 0;
    virtual hvn::Float4 GetColorAdd() const = 0;
    virtual void SetColorAdd(const hvn::Float4& color) = 0;
    virtual hvn::Float4 GetColorMul() const = 0;
    virtual void SetColorMul(const hvn::Float4& color) = 0;

    // Untextured when texture is null.
    virtual void DrawMesh(const hvn::Mesh2D& mesh, const hvn::Texture* texture) = 0;

    // R8G8B8A8_Unorm, cleared to the colour.
    virtual hvn::RenderTexture CreateRenderTexture(std::int32_t width, std::int32_t height,
                                                   const hvn::Float4& clear) = 0;
    virtual void ClearRenderTexture(const hvn::RenderTexture& target, const hvn::Float4& color) = 0;
    // None: the window's back buffer.
    virtual std::optional<hvn::RenderTexture> GetRenderTarget() const = 0;
    virtual void SetRenderTarget(const std::optional<hvn::RenderTexture>& target) = 0;

    // The texture made of a runtime image reference's decoded image, held by the reference or the
    // sink; null when it has no image.
    virtual const hvn::Texture* TextureOf(const QD_TEXTURE& image) = 0;

    // The colour-adjust pixel shader for what is drawn next, its constants (brightness offset,
    // contrast exponent, saturation amount, unused) in the pixel stage's constant slot 1; none
    // puts the renderer's own shaders back.
    virtual void SetAdjustShader(const std::optional<hvn::Float4>& constants) = 0;
    // One pass of the nine-tap Gaussian blur of the whole source into the target, which has the
    // source's size, along the direction.
    virtual void GaussianBlur(const hvn::RenderTexture& from, const hvn::RenderTexture& to,
                              const hvn::Vec2& direction) = 0;
};

// The colour-adjust shader while it lives.
class ZT_SCOPED_ADJUST {
public:
    ZT_SCOPED_ADJUST(ZT_RENDER_SINK& sink, const hvn::Float4& constants) : m_sink(sink) {
        sink.SetAdjustShader(constants);
    }
    ~ZT_SCOPED_ADJUST() { m_sink.SetAdjustShader(std::nullopt); }
    ZT_SCOPED_ADJUST(const ZT_SCOPED_ADJUST&) = delete;
    ZT_SCOPED_ADJUST& operator=(const ZT_SCOPED_ADJUST&) = delete;

private:
    ZT_RENDER_SINK& m_sink;
};

// Sets a colour add, multiply or render target while it lives, then puts the old one back.
template <class T, T (ZT_RENDER_SINK::*Get)() const, void (ZT_RENDER_SINK::*Set)(const T&)>
class ZT_SCOPED_STATE {
public:
    ZT_SCOPED_STATE(ZT_RENDER_SINK& sink, const T& value) : m_sink(sink), m_old((sink.*Get)()) {
        (sink.*Set)(value);
    }
    ~ZT_SCOPED_STATE() { (m_sink.*Set)(m_old); }
    ZT_SCOPED_STATE(const ZT_SCOPED_STATE&) = delete;
    ZT_SCOPED_STATE& operator=(const ZT_SCOPED_STATE&) = delete;

private:
    ZT_RENDER_SINK& m_sink;
    T m_old;
};

using ZT_SCOPED_COLOR_ADD = ZT_SCOPED_STATE<hvn::Float4, &ZT_RENDER_SINK::GetColorAdd, &ZT_RENDER_SINK::SetColorAdd>;
using ZT_SCOPED_COLOR_MUL = ZT_SCOPED_STATE<hvn::Float4, &ZT_RENDER_SINK::GetColorMul, &ZT_RENDER_SINK::SetColorMul>;
using ZT_SCOPED_TARGET = ZT_SCOPED_STATE<std::optional<hvn::RenderTexture>, &ZT_RENDER_SINK::GetRenderTarget,
                                         &ZT_RENDER_SINK::SetRenderTarget>;
