#pragma once
// The 2D drawing states of the façade: thin forwards to the engine's 2D renderer.
#include "framework/core/optional.hpp"
#include "framework/core/types.hpp"
#include "framework/graphics/render_state.hpp"
#include "framework/graphics/shader_handles.hpp"
#include "framework/math/rect.hpp"
#include "framework/math/vector4d.hpp"
#include "framework/media/texture.hpp"

namespace hvn::Graphics2D {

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

// Draws into the target (none: the scene) with a viewport of its size; puts back the target and
// the viewport it found.
class ScopedRenderTarget2D {
public:
    explicit ScopedRenderTarget2D(const Optional<RenderTexture>& target);
    ~ScopedRenderTarget2D();
    ScopedRenderTarget2D(const ScopedRenderTarget2D&) = delete;
    ScopedRenderTarget2D& operator=(const ScopedRenderTarget2D&) = delete;

private:
    Optional<RenderTexture> m_savedTarget;
    Optional<Rect> m_savedViewport;
};

// Sets the blend, rasterizer and slot-0 sampler states; puts back the ones it found.
class ScopedRenderStates2D {
public:
    ScopedRenderStates2D(const BlendState& blend, const RasterizerState& rasterizer, const SamplerState& sampler);
    ScopedRenderStates2D(const BlendState& blend, const SamplerState& sampler, const RasterizerState& rasterizer);
    ~ScopedRenderStates2D();
    ScopedRenderStates2D(const ScopedRenderStates2D&) = delete;
    ScopedRenderStates2D& operator=(const ScopedRenderStates2D&) = delete;

private:
    BlendState m_blend;
    RasterizerState m_rasterizer;
    SamplerState m_sampler;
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
