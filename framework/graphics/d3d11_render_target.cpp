/*
 * Holds the back buffer's view and an off-screen scene texture, and brings the scene to the back
 * buffer. clear() prepares both, bindRenderTarget(1) directs drawing to the scene, and resolve()
 * copies it across, or draws it through drawScaled() when the sizes differ. The scene texture is
 * made late: setSceneSize() only records a size, and makeScene() creates the texture when a bind,
 * resolve or capture needs it.
 */
#include "framework/graphics/d3d11_render_target.hpp"

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/d3d11_swap_chain.hpp"

namespace hvn {

namespace d3d = sys::d3d11;

namespace {
String SizeText(const Point& size) {
    return FormatPlaceholders(U"({}, {})", size.x, size.y);
}
void ClearView(d3d::DeviceContext& context, const std::shared_ptr<d3d::RenderTargetView>& view, const ColorF& c) {
    const float color[4] = {float(c.r), float(c.g), float(c.b), float(c.a)};
    context.ClearRenderTargetView(view, color);
}
} // namespace

D3D11RenderTarget::D3D11RenderTarget(const D3D11Device& device, const D3D11SwapChain& swapChain)
    : m_device(device.getDevice()), m_context(device.getContext()), m_swapChain(swapChain.getSwapChain()) {
    Logger.write(LogKind::Trace, U"D3D11RenderTarget::D3D11RenderTarget()");
    const d3d::SwapChainDesc& desc = m_swapChain->GetDesc();
    m_backBuffer.size = {int32(desc.width), int32(desc.height)};
    Logger.write(LogKind::Trace, U"D3D11RenderTarget::m_backBuffer.size = " + SizeText(m_backBuffer.size));
    createRTVFromBackBuffer();
    setSceneSize(m_backBuffer.size);
    clear(true);
}

D3D11RenderTarget::~D3D11RenderTarget() {
    if (m_context) unbind();
}

void D3D11RenderTarget::createRTVFromBackBuffer() {
    Logger.write(LogKind::Trace, U"CreateRTVFromBackBuffer()");
    // Releasing the record may reset its size as well, so the size is put back afterwards.
    const Point size = m_backBuffer.size;
    m_backBuffer.release();
    m_backBuffer.size = size;
    m_backBuffer.texture = m_swapChain->GetBuffer();
    if (!m_backBuffer.texture) throw EngineError(U"IDXGISwapChain1::GetBuffer() failed");
    if (d3d::Failed(m_device->CreateRenderTargetView(m_backBuffer.texture, &m_backBuffer.rtv)))
        throw EngineError(U"ID3D11Device::CreateRenderTargetView() failed");
}

void D3D11RenderTarget::createRenderTarget2D(Target& target, const Point& size, uint32 sampleCount) {
    Logger.write(LogKind::Trace, FormatPlaceholders(U"CreateRenderTarget2D(size = {}, sampleCount = {})", SizeText(size), sampleCount));
    target.release();
    d3d::Texture2DDesc desc;
    // A side below 1 is raised to 1: (0, 5) makes a 1 x 5 texture, while target.size keeps (0, 5).
    desc.width = uint32(std::max(size.x, 1));
    desc.height = uint32(std::max(size.y, 1));
    desc.format = d3d::Format::R8G8B8A8_UNorm;
    desc.sampleCount = sampleCount;
    desc.bindFlags = d3d::BindShaderResource | d3d::BindRenderTarget;
    if (d3d::Failed(m_device->CreateTexture2D(desc, nullptr, &target.texture))) throw EngineError(U"ID3D11Device::CreateTexture2D() failed");
    if (d3d::Failed(m_device->CreateRenderTargetView(target.texture, &target.rtv)))
        throw EngineError(U"ID3D11Device::CreateRenderTargetView() failed");
    if (d3d::Failed(m_device->CreateShaderResourceView(target.texture, &target.srv)))
        throw EngineError(U"ID3D11Device::CreateShaderResourceView() failed");
    // Set last, once every step has worked; resolveScene() compares it with the scene's size to
    // decide whether to make the copy anew.
    target.size = size;
}

void D3D11RenderTarget::makeScene() {
    if (m_scene.texture) return;
    const Point size = m_scene.size;  // making it releases the record first
    createRenderTarget2D(m_scene, size, SceneSampleCount);
    // An earlier clear() had no texture to fill, so its colour is applied now. Using the recorded
    // colour, not m_backgroundColor, keeps a later colour change from showing before the next
    // clear().
    ClearView(*m_context, m_scene.rtv, m_sceneClearColor);
}

void D3D11RenderTarget::setSceneSize(const Point& size) {
    m_scene.release();
    m_scene.size = size;
}

void D3D11RenderTarget::unbind() {
    m_context->OMSetRenderTargets({});
}

void D3D11RenderTarget::bindRenderTargetView(const std::shared_ptr<d3d::RenderTargetView>& view) {
    const std::shared_ptr<d3d::RenderTargetView> views[3] = {view, nullptr, nullptr};
    m_context->OMSetRenderTargets(views);
}

void D3D11RenderTarget::bindRenderTarget(uint32 which) {
    // Must come before m_scene.rtv is read, as there is no view until the texture exists. A value
    // other than 0 and 1 binds no target.
    if (which == 1) makeScene();
    bindRenderTargetView(which == 0 ? m_backBuffer.rtv : which == 1 ? m_scene.rtv : nullptr);
}

void D3D11RenderTarget::clear(bool full) {
    const bool clearScene = full || !m_skipClear;
    // The skip holds for one call: this clear() leaves the scene's pixels, and the next one clears
    // them unless m_skipClear is set anew. A full clear ignores the skip but uses it up as well.
    m_skipClear = false;
    ClearView(*m_context, m_backBuffer.rtv, m_letterboxColor);
    if (clearScene) m_sceneClearColor = m_backgroundColor;
    if (!m_scene.texture) {
        unbind();
        return;
    }
    if (clearScene) ClearView(*m_context, m_scene.rtv, m_backgroundColor);
    bindRenderTarget(1);
}

void D3D11RenderTarget::resizeBuffers(const Point& backBufferSize, const Point& sceneSize) {
    Logger.write(LogKind::Trace, FormatPlaceholders(U"D3D11RenderTarget::resizeBuffers(backBufferSize = {}, sceneSize = {})",
                                                    SizeText(backBufferSize), SizeText(sceneSize)));
    // DXGI refuses to resize while references to the back buffer are held, so the binding and the
    // record are let go first.
    unbind();
    m_backBuffer.release();
    // Checked before the casts, where a height of -1 would turn into 4294967295.
    if (backBufferSize.x <= 0 || backBufferSize.y <= 0 ||
        d3d::Failed(m_swapChain->ResizeBuffers(uint32(backBufferSize.x), uint32(backBufferSize.y))))
        throw EngineError(U"IDXGISwapChain1->ResizeBuffers() failed");
    const d3d::SwapChainDesc& desc = m_swapChain->GetDesc();
    m_backBuffer.size = {int32(desc.width), int32(desc.height)};
    Logger.write(LogKind::Trace, U"D3D11RenderTarget::m_backBuffer.size = " + SizeText(m_backBuffer.size));
    createRTVFromBackBuffer();
    if (m_scene.size != sceneSize) setSceneSize(sceneSize);
    clear(true);
}

void D3D11RenderTarget::resizeScene(const Point& sceneSize) {
    Logger.write(LogKind::Trace, U"D3D11RenderTarget::resizeScene(sceneSize = " + SizeText(sceneSize) + U")");
    if (m_scene.size == sceneSize) return;
    unbind();
    setSceneSize(sceneSize);
    clear(true);
}

void D3D11RenderTarget::resolveScene() {
    makeScene();
    if (m_resolvedScene.size != m_scene.size) createRenderTarget2D(m_resolvedScene, m_scene.size, 1);
    unbind();
    m_context->ResolveSubresource(m_resolvedScene.texture, m_scene.texture);
}

void D3D11RenderTarget::resolve() {
    makeScene();
    // A resolve needs source and destination of equal size, so other cases have to be drawn, for
    // example a 1280 x 720 scene on a 1920 x 1080 back buffer.
    if (m_scene.size == m_backBuffer.size) {
        unbind();
        m_context->ResolveSubresource(m_backBuffer.texture, m_scene.texture);
        return;
    }
    drawScaled();
}

void D3D11RenderTarget::drawScaled() {
    if (m_filter) {
        resolveScene();
        // Has to follow resolveScene(), which leaves no target bound.
        bindRenderTarget(0);
        m_context->PSSetShaderResources(0, std::span(&m_resolvedScene.srv, 1));
    } else {
        makeScene();
        bindRenderTarget(0);
        // Without the filter the scene's own texture is read, and the draw is told so by the true
        // passed below.
        m_context->PSSetShaderResources(0, std::span(&m_scene.srv, 1));
    }
    // The 2D renderer's full-screen draw (set by CGraphics_D3D11); a target without one shows
    // only the letterbox colour.
    if (m_drawFullscreen) m_drawFullscreen(!m_filter);
    // Empties the slots so that the scene is not still a shader input when it is next bound as the
    // target.
    const std::shared_ptr<d3d::ShaderResourceView> none[d3d::kPSResourceSlots];
    m_context->PSSetShaderResources(0, none);
}

// With equal sizes or no filter, resolve() does not touch m_resolvedScene, so an existing copy may
// be stale and is made again; that path also leaves no target bound.
D3D11RenderTarget::CaptureSource D3D11RenderTarget::getCaptureSource() {
    // Scaled with the filter, the frame's presentation made the copy; before any, it is made here.
    if (m_scene.size == m_backBuffer.size || !m_filter || !m_resolvedScene.texture) resolveScene();
    return {m_resolvedScene.texture, m_scene.size};
}

} // namespace hvn
