#pragma once
// The 2D drawing states of the façade: thin forwards to the engine's 2D renderer.
#include <utility>

#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/interfaces/render_state.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/mat3x2.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector4d.hpp"
#include "framework/graphics/constant_buffer_base.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "framework/graphics/shader_handles.hpp"
#include "framework/media/texture.hpp"

namespace hvn::Graphics2D {

// Draws every command queued so far.
void Flush();
BlendState GetBlendState();
void SetBlendState(const BlendState& state);
RasterizerState GetRasterizerState();
void SetRasterizerState(const RasterizerState& state);
// Slots 0 to 7; another slot reads sampler preset 7 and is not set.
SamplerState GetSamplerState(uint32 slot = 0);
void SetSamplerState(uint32 slot, const SamplerState& state);
void SetSamplerState(const SamplerState& state);
Optional<RenderTexture> GetRenderTarget();
void SetRenderTarget(const Optional<RenderTexture>& target);
Optional<Rect> GetViewport();
void SetViewport(const Optional<Rect>& viewport);
// none: the renderer's own pixel shaders.
Optional<PixelShader> GetCustomPixelShader();
void SetCustomPixelShader(const Optional<PixelShader>& shader);
// The pixel stage's internal constants (step and direction of the engine blur).
void SetInternalPSConstants(const Float4& constants);
// The same; a stage other than the pixel stage is ignored.
void SetInternalPSConstants(ShaderStage stage, const Float4& constants);
// Binds the buffer to the stage's slot for the following draws, holding count 16-byte blocks of
// data (copied at once).
void SetConstantBuffer(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer, const Float4* data,
                       uint32 count);

// Colour factors of everything drawn: colour x mul + add (kept as floats).
ColorF GetColorMul();
void SetColorMul(const ColorF& color);
ColorF GetColorAdd();
void SetColorAdd(const ColorF& color);
// The local transform, then the camera transform, apply to what is drawn.
const Mat3x2& GetLocalTransform();
void SetLocalTransform(const Mat3x2& matrix);
const Mat3x2& GetCameraTransform();
void SetCameraTransform(const Mat3x2& matrix);
// Used while the rasterizer state enables the scissor test.
Rect GetScissorRect();
void SetScissorRect(const Rect& rect);

} // namespace hvn::Graphics2D

namespace hvn {

// Sets a custom pixel shader (or none) for its lifetime and puts back the one it found.
class ScopedCustomShader2D {
public:
    explicit ScopedCustomShader2D(const Optional<PixelShader>& shader);
    ~ScopedCustomShader2D();
    ScopedCustomShader2D(const ScopedCustomShader2D&) = delete;
    ScopedCustomShader2D& operator=(const ScopedCustomShader2D&) = delete;

private:
    Optional<PixelShader> m_saved;
};

// Draws into the target with a viewport of its size (none: the scene, with the scene's
// rectangle); puts back the target and the viewport it found. A moved-from scope restores nothing.
class ScopedRenderTarget2D {
public:
    explicit ScopedRenderTarget2D(const Optional<RenderTexture>& target);
    ScopedRenderTarget2D(ScopedRenderTarget2D&& other) noexcept;
    ~ScopedRenderTarget2D();
    ScopedRenderTarget2D(const ScopedRenderTarget2D&) = delete;
    ScopedRenderTarget2D& operator=(const ScopedRenderTarget2D&) = delete;
    ScopedRenderTarget2D& operator=(ScopedRenderTarget2D&&) = delete;

private:
    // The outer optional: whether there is anything to put back.
    Optional<Optional<RenderTexture>> m_savedTarget;
    Optional<Optional<Rect>> m_savedViewport;
};

// Sets the blend state, or the blend, rasterizer and slot-0 sampler states; puts back the ones it
// set, in the order blend, rasterizer, sampler. A moved-from scope restores nothing.
class ScopedRenderStates2D {
public:
    explicit ScopedRenderStates2D(const BlendState& blend);
    ScopedRenderStates2D(const BlendState& blend, const RasterizerState& rasterizer, const SamplerState& sampler);
    ScopedRenderStates2D(const BlendState& blend, const SamplerState& sampler, const RasterizerState& rasterizer);
    ScopedRenderStates2D(ScopedRenderStates2D&& other) noexcept;
    ~ScopedRenderStates2D();
    ScopedRenderStates2D(const ScopedRenderStates2D&) = delete;
    ScopedRenderStates2D& operator=(const ScopedRenderStates2D&) = delete;
    ScopedRenderStates2D& operator=(ScopedRenderStates2D&&) = delete;

private:
    Optional<BlendState> m_blend;
    Optional<RasterizerState> m_rasterizer;
    Optional<SamplerState> m_sampler;
};

namespace detail {
// Sets one colour factor for its lifetime and puts back the one it found; nested scopes restore
// in reverse order. A moved-from scope restores nothing.
template <ColorF (*Get)(), void (*Set)(const ColorF&)>
class ScopedColorFactor2D {
public:
    explicit ScopedColorFactor2D(const ColorF& color) : m_active(true), m_saved(Get()) { Set(color); }
    ScopedColorFactor2D(double r, double g, double b, double a) : ScopedColorFactor2D(ColorF(r, g, b, a)) {}
    ScopedColorFactor2D(ScopedColorFactor2D&& other) noexcept
        : m_active(std::exchange(other.m_active, false)), m_saved(other.m_saved) {}
    ~ScopedColorFactor2D() {
        if (m_active) Set(m_saved);
    }
    ScopedColorFactor2D(const ScopedColorFactor2D&) = delete;
    ScopedColorFactor2D& operator=(const ScopedColorFactor2D&) = delete;
    ScopedColorFactor2D& operator=(ScopedColorFactor2D&&) = delete;

private:
    bool m_active = false;
    ColorF m_saved;
};
} // namespace detail

// The additive colour for the scope's lifetime.
class ScopedColorAdd2D : public detail::ScopedColorFactor2D<&Graphics2D::GetColorAdd, &Graphics2D::SetColorAdd> {
public:
    using ScopedColorFactor2D::ScopedColorFactor2D;
};

// The multiplicative colour for the scope's lifetime.
class ScopedColorMul2D : public detail::ScopedColorFactor2D<&Graphics2D::GetColorMul, &Graphics2D::SetColorMul> {
public:
    using ScopedColorFactor2D::ScopedColorFactor2D;
};

struct TextureRegion;

namespace Shader {
// One pass of the engine's 9-tap Gaussian blur from the region into the target, along direction
// (scaled: a wider kernel). A full blur is a horizontal and a vertical pass through a second
// target of the same size. Throws Error when from has no texture, to is null, the sizes differ
// or from's texture is to; nothing is drawn then.
void GaussianBlur(const TextureRegion& from, const RenderTexture& to, const Vec2& direction);
} // namespace Shader

} // namespace hvn
