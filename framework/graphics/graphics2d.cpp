/*
 * Gives drawing code a free-function view of the 2D renderer's state, with guards that change part
 * of it for a scope. The functions hold no state of their own: they forward to the one renderer
 * that detail::Renderer2D() returns, a few of them filtering by slot or shader stage first. A
 * guard saves the current values through the getters, sets the new ones, and puts the saved ones
 * back in its destructor, so guards must end in the reverse order of their creation. The blur at
 * the end combines three of them around a single draw.
 */
#include "framework/graphics/graphics2d.hpp"

#include <utility>

#include "framework/core/base/error.hpp"
#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/core/interfaces/shader.hpp"
#include "framework/core/api/scene.hpp"
#include "framework/media/texture_region.hpp"
#include "framework/math/shape_draw.hpp"

namespace hvn {
namespace {

// Slots 0 to 7 reach the renderer. For slot 8 and above the getter answers Default2D and the
// setter does nothing.
constexpr uint32 kSamplerSlots = 8;

} // namespace

namespace Graphics2D {

void Flush() { detail::Renderer2D().flush(); }
BlendState GetBlendState() { return detail::Renderer2D().getBlendState(); }
void SetBlendState(const BlendState& state) { detail::Renderer2D().setBlendState(state); }
RasterizerState GetRasterizerState() { return detail::Renderer2D().getRasterizerState(); }
void SetRasterizerState(const RasterizerState& state) { detail::Renderer2D().setRasterizerState(state); }
SamplerState GetSamplerState(uint32 slot) {
    return slot < kSamplerSlots ? detail::Renderer2D().getSamplerState(slot) : SamplerState(SamplerState::Default2D);
}
void SetSamplerState(uint32 slot, const SamplerState& state) {
    if (slot < kSamplerSlots) detail::Renderer2D().setSamplerState(slot, state);
}
void SetSamplerState(const SamplerState& state) { SetSamplerState(0, state); }
Optional<RenderTexture> GetRenderTarget() { return detail::Renderer2D().getRenderTarget(); }
void SetRenderTarget(const Optional<RenderTexture>& target) { detail::Renderer2D().setRenderTarget(target); }
Optional<Rect> GetViewport() { return detail::Renderer2D().getViewport(); }
void SetViewport(const Optional<Rect>& viewport) { detail::Renderer2D().setViewport(viewport); }
Optional<PixelShader> GetCustomPixelShader() { return detail::Renderer2D().getCustomPixelShader(); }
void SetCustomPixelShader(const Optional<PixelShader>& shader) { detail::Renderer2D().setCustomPixelShader(shader); }
void SetInternalPSConstants(const Float4& constants) { detail::Renderer2D().setInternalPSConstants(constants); }
void SetInternalPSConstants(ShaderStage stage, const Float4& constants) {
    // Constants for a stage other than the pixel shader are dropped silently.
    if (stage == ShaderStage::Pixel) SetInternalPSConstants(constants);
}
void SetConstantBuffer(ShaderStage stage, uint32 slot, const detail::ConstantBufferBase& buffer, const Float4* data,
                       uint32 count) {
    detail::Renderer2D().setConstants(stage, slot, buffer, data, count);
}
ColorF GetColorMul() { return detail::Renderer2D().getColorMul(); }
void SetColorMul(const ColorF& color) { detail::Renderer2D().setColorMul(color.toFloat4()); }
ColorF GetColorAdd() { return detail::Renderer2D().getColorAdd(); }
void SetColorAdd(const ColorF& color) { detail::Renderer2D().setColorAdd(color.toFloat4()); }
const Mat3x2& GetLocalTransform() { return detail::Renderer2D().getLocalTransform(); }
void SetLocalTransform(const Mat3x2& matrix) { detail::Renderer2D().setLocalTransform(matrix); }
const Mat3x2& GetCameraTransform() { return detail::Renderer2D().getCameraTransform(); }
void SetCameraTransform(const Mat3x2& matrix) { detail::Renderer2D().setCameraTransform(matrix); }
Rect GetScissorRect() { return detail::Renderer2D().getScissorRect(); }
void SetScissorRect(const Rect& rect) { detail::Renderer2D().setScissorRect(rect); }

} // namespace Graphics2D

// The initializer reads the current shader before the body replaces it. Passing none is valid and
// removes the custom shader for the scope.
ScopedCustomShader2D::ScopedCustomShader2D(const Optional<PixelShader>& shader) : m_saved(Graphics2D::GetCustomPixelShader()) {
    Graphics2D::SetCustomPixelShader(shader);
}

ScopedCustomShader2D::~ScopedCustomShader2D() { Graphics2D::SetCustomPixelShader(m_saved); }

ScopedRenderTarget2D::ScopedRenderTarget2D(const Optional<RenderTexture>& target) {
    // The saved values are optionals inside optionals: the outer one says this guard has something
    // to restore, the inner one may be none because no render target or viewport was set.
    // Restoring that none is still a real call to the setter.
    m_savedTarget.emplace(Graphics2D::GetRenderTarget());
    m_savedViewport.emplace(Graphics2D::GetViewport());
    Graphics2D::SetRenderTarget(target);
    // A viewport fitted to the previous target could clip or misplace drawing, so it is set to the
    // whole new one: a 256x128 texture gets a 256x128 viewport, and none gets the scene's
    // rectangle.
    Graphics2D::SetViewport(target ? Rect(target->size()) : Scene::Rect());
}

// Emptying the source leaves its destructor nothing to restore. Otherwise the old state would come
// back as soon as the moved-from guard died, while this one is still in use.
ScopedRenderTarget2D::ScopedRenderTarget2D(ScopedRenderTarget2D&& other) noexcept
    : m_savedTarget(std::exchange(other.m_savedTarget, none)), m_savedViewport(std::exchange(other.m_savedViewport, none)) {}

ScopedRenderTarget2D::~ScopedRenderTarget2D() {
    if (m_savedTarget) Graphics2D::SetRenderTarget(*m_savedTarget);
    if (m_savedViewport) Graphics2D::SetViewport(*m_savedViewport);
}

// Saves the blend state alone, so the destructor leaves the rasterizer and sampler states as it
// finds them.
ScopedRenderStates2D::ScopedRenderStates2D(const BlendState& blend) : m_blend(Graphics2D::GetBlendState()) {
    Graphics2D::SetBlendState(blend);
}

// Only sampler slot 0 is saved and replaced; changes made to other slots within the scope outlive
// the guard.
ScopedRenderStates2D::ScopedRenderStates2D(const BlendState& blend, const RasterizerState& rasterizer, const SamplerState& sampler)
    : m_blend(Graphics2D::GetBlendState()), m_rasterizer(Graphics2D::GetRasterizerState()), m_sampler(Graphics2D::GetSamplerState(0)) {
    Graphics2D::SetBlendState(blend);
    Graphics2D::SetRasterizerState(rasterizer);
    Graphics2D::SetSamplerState(0, sampler);
}

// Takes the last two arguments in the other order, so callers may write them either way.
ScopedRenderStates2D::ScopedRenderStates2D(const BlendState& blend, const SamplerState& sampler, const RasterizerState& rasterizer)
    : ScopedRenderStates2D(blend, rasterizer, sampler) {}

ScopedRenderStates2D::ScopedRenderStates2D(ScopedRenderStates2D&& other) noexcept
    : m_blend(std::exchange(other.m_blend, none)),
      m_rasterizer(std::exchange(other.m_rasterizer, none)),
      m_sampler(std::exchange(other.m_sampler, none)) {}

ScopedRenderStates2D::~ScopedRenderStates2D() {
    if (m_blend) Graphics2D::SetBlendState(*m_blend);
    if (m_rasterizer) Graphics2D::SetRasterizerState(*m_rasterizer);
    if (m_sampler) Graphics2D::SetSamplerState(0, *m_sampler);
}

// Runs one pass along direction, from a region into a render texture of the same size. The checks
// come before any state is touched, so a throw from them leaves the renderer as it was.
void Shader::GaussianBlur(const TextureRegion& from, const RenderTexture& to, const Vec2& direction) {
    if (!from.texture) throw Error(U"Shader::GaussianBlur(): !from.texture");
    if (!to) throw Error(U"Shader::GaussianBlur(): !to");
    const Point toSize = to.size();
    // Equal sizes let the draw at (0, 0) cover the target exactly, one region pixel to one target
    // pixel. A fractional region size never matches.
    if (from.size.x != float(toSize.x) || from.size.y != float(toSize.y)) throw Error(U"Shader::GaussianBlur(): from.size != to.size()");
    // Direct3D cannot sample a texture while it is bound as the render target, so blurring in
    // place needs a second texture.
    if (from.texture.id() == to.id()) throw Error(U"Shader::GaussianBlur(): from.texture == to");

    // The three guards are destroyed in reverse order at the end of the function, or on an
    // exception: shader first, then states, then target and viewport.
    const ScopedRenderTarget2D target(to);
    const ScopedRenderStates2D states{BlendState(BlendState::Opaque), SamplerState(SamplerState::ClampLinear), RasterizerState(RasterizerState::SolidCullNone)};
    const ScopedCustomShader2D shader(HalvernEngine::instance->getShader()->getEnginePS(1));
    const FloatRect& uv = from.uvRect;
    // The first two values are the step of one region pixel in texture coordinates: an unscaled
    // region 256 wide in a 1024-wide texture spans 0.25, and 0.25 / 256 = 1/1024, one texel.
    Graphics2D::SetInternalPSConstants(
        Float4((uv.right - uv.left) / from.size.x, (uv.bottom - uv.top) / from.size.y, float(direction.x), float(direction.y)));
    from.draw(0.0, 0.0, ColorF(1, 1, 1, 1));
}

} // namespace hvn
