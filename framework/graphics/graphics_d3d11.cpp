/*
 * Builds the graphics objects in dependency order, starts the shader, texture and 2D-renderer
 * subsystems, and then mostly forwards calls to the swap chain or the scene render target. Until
 * init has run those pointers are null: setters store the value or drop it, and getters answer
 * with a fixed or stored fallback. In a frame, flush sends the queued 2D commands into the scene
 * and resolves it, then present shows the frame and serves a waiting screen capture. One thread at
 * a time holds the context, so init gives it up at its end.
 */
#include "framework/graphics/graphics_d3d11.hpp"

#include "framework/core/engine/engine.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/core/interfaces/shader.hpp"
#include "framework/core/interfaces/texture.hpp"
#include "framework/core/interfaces/window.hpp"
#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/d3d11_render_target.hpp"
#include "framework/graphics/d3d11_screen_capture.hpp"
#include "framework/graphics/d3d11_swap_chain.hpp"
#include "framework/graphics/render_state_cache.hpp"
#include "framework/graphics/renderer2d_d3d11.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "sys/win/sdl_window.hpp"

namespace hvn {

// Defaulted here and not in the header, where the owned classes are only declared: unique_ptr
// needs the complete type to destroy its object.
CGraphics_D3D11::CGraphics_D3D11() = default;
CGraphics_D3D11::~CGraphics_D3D11() = default;

void CGraphics_D3D11::init() {
    detail::LogInitStarted(U"CGraphics_D3D11");
    const HalvernEngine& engine = *HalvernEngine::instance;
    const HWND window = engine.getWindow()->getHandle();
    const Point frameBufferSize = engine.getWindow()->getFrameBufferSize();

    // Each object takes the ones before it: the swap chain needs the device and the render target
    // needs both, so this order is fixed.
    m_device = std::make_unique<D3D11Device>(sys::win::GetSDLWindow(window));
    m_swapChain = std::make_unique<D3D11SwapChain>(*m_device, window, frameBufferSize);
    // A rate set before init was only stored, so it is handed over now.
    m_swapChain->setTargetFrameRateHz(m_targetFrameRate);
    m_renderTarget = std::make_unique<D3D11RenderTarget>(*m_device, *m_swapChain);

    sys::d3d11::Device* device = m_device->getDevice();
    sys::d3d11::DeviceContext* context = m_device->getContext();
    m_blendState = std::make_unique<D3D11BlendState>(device, context);
    m_rasterizerState = std::make_unique<D3D11RasterizerState>(device, context);
    m_depthStencilState = std::make_unique<D3D11DepthStencilState>(device, context);
    m_samplerState = std::make_unique<D3D11SamplerState>(device, context);
    m_screenCapture = std::make_unique<D3D11ScreenCapture>(device, context);

    // The engine hands out interfaces; the cast gives null when another implementation is
    // installed, and init stops there.
    auto* shader = dynamic_cast<CShader_D3D11*>(engine.getShader());
    if (!shader) throw EngineError(U"dynamic_cast<CShader_D3D11*> failed");
    shader->init(device, context);
    auto* texture = dynamic_cast<CTexture_D3D11*>(engine.getTexture());
    if (!texture) throw EngineError(U"dynamic_cast<CTexture_D3D11*> failed");
    texture->init();
    auto* renderer = dynamic_cast<CRenderer2D_D3D11*>(engine.getRenderer2D());
    if (!renderer) throw EngineError(U"dynamic_cast<CRenderer2D_D3D11*> failed");
    renderer->init(device, context);
    // The lambda keeps a raw pointer, so the renderer must still exist whenever the render target
    // draws through it.
    m_renderTarget->setFullscreenDrawer([renderer](bool multisampled) { renderer->drawFullscreen(multisampled); });

    context->IASetPrimitiveTopology(sys::d3d11::PrimitiveTopology::TriangleList);
    // Start-up runs on the process thread; the frames are drawn on the application thread, which
    // takes the context on its first call.
    device->ReleaseCurrent();
    detail::LogInitialized(U"CGraphics_D3D11");
}

bool CGraphics_D3D11::present() {
    // Not initialised: nothing to show, and nothing was lost.
    if (!m_swapChain) return true;
    // A failed present returns before the capture, so a waiting request stays pending and
    // m_captureSucceeded keeps its old value.
    if (!m_swapChain->present()) return false;
    if (m_screenCapture->isRequested()) {
        const D3D11RenderTarget::CaptureSource source = m_renderTarget->getCaptureSource();
        m_captureSucceeded = m_screenCapture->capture(source.texture, source.size);
    }
    return true;
}

void CGraphics_D3D11::requestScreenCapture() {
    if (m_screenCapture) m_screenCapture->request();
}

bool CGraphics_D3D11::isScreenCaptureRequested() const {
    return m_screenCapture && m_screenCapture->isRequested();
}

const Image& CGraphics_D3D11::getScreenCapture() const {
    // Static, because the returned reference needs an object that outlives the call when there is
    // no capture object yet.
    static const Image empty;
    return m_screenCapture ? m_screenCapture->getImage() : empty;
}

void CGraphics_D3D11::clear() {
    if (m_renderTarget) m_renderTarget->clear(false);
}

void CGraphics_D3D11::flush() {
    // Queued commands must be in the scene before it is resolved, or they would be missing from
    // the resolved image.
    HalvernEngine::instance->getRenderer2D()->flush();
    if (m_renderTarget) m_renderTarget->resolve();
}

void CGraphics_D3D11::setSceneTextureFilter(bool enabled) {
    if (m_renderTarget) m_renderTarget->setFilter(enabled);
}

bool CGraphics_D3D11::getSceneTextureFilter() const {
    return m_renderTarget ? m_renderTarget->getFilter() : true;
}

void CGraphics_D3D11::setBackgroundColor(const ColorF& color) {
    if (m_renderTarget) m_renderTarget->setBackgroundColor(color);
}

void CGraphics_D3D11::setLetterboxColor(const ColorF& color) {
    if (m_renderTarget) m_renderTarget->setLetterboxColor(color);
}

void CGraphics_D3D11::setTargetFrameRateHz(const Optional<double>& rate) {
    m_targetFrameRate = rate;
    if (m_swapChain) m_swapChain->setTargetFrameRateHz(rate);
}

Optional<double> CGraphics_D3D11::getTargetFrameRateHz() const {
    return m_targetFrameRate;
}

double CGraphics_D3D11::getDPIScaling() const {
    return m_swapChain ? m_swapChain->getDPIScaling() : 1.0;
}

double CGraphics_D3D11::getDisplayRefreshRateHz() const {
    return m_swapChain ? m_swapChain->getDisplayRefreshRateHz() : 60.0;
}

void CGraphics_D3D11::skipClearScreen() {
    if (m_renderTarget) m_renderTarget->setSkipClear(true);
}

Point CGraphics_D3D11::getBackBufferSize() const {
    return m_renderTarget ? m_renderTarget->getBackBufferSize() : m_pendingBackBufferSize;
}

// After init a reference taken earlier still names m_pendingSceneSize, which the setters no longer
// touch, so fetch it again.
const Point& CGraphics_D3D11::getSceneSize() const {
    return m_renderTarget ? m_renderTarget->getSceneSize() : m_pendingSceneSize;
}

void CGraphics_D3D11::setSceneSize(const Point& size) {
    if (m_renderTarget) m_renderTarget->resizeScene(size);
    else m_pendingSceneSize = size;
}

void CGraphics_D3D11::resizeBuffers(const Point& backBufferSize, const Point& sceneSize) {
    if (m_renderTarget) {
        m_renderTarget->resizeBuffers(backBufferSize, sceneSize);
    } else {
        m_pendingBackBufferSize = backBufferSize;
        m_pendingSceneSize = sceneSize;
    }
}

Optional<Rect> CGraphics_D3D11::getFullscreenRect() const {
    return m_swapChain ? m_swapChain->getFullscreenRect() : none;
}

// Call it on the thread that holds the context: a GL context is current on one thread at a time
// and must be let go before another thread takes it.
void CGraphics_D3D11::releaseContext() {
    if (m_device) m_device->getDevice()->ReleaseCurrent();
}

// ensureCurrent does the work inside the condition; the device-removed test runs only when it
// fails, and decides whether the failure is logged.
void CGraphics_D3D11::acquireContext() {
    // A device removed with its display leaves its objects to the process's end: the loss is
    // logged where it is seen.
    if (m_device && !m_device->getDevice()->ensureCurrent() &&
        !sys::d3d11::Failed(m_device->getDevice()->GetDeviceRemovedReason()))
        Logger.write(LogKind::Fail, U"❌ CGraphics_D3D11: the GL context cannot be made current; GPU objects are not freed");
}

void CGraphics_D3D11::updateRefreshRate() {
    if (m_swapChain) m_swapChain->updateRefreshRate();
}

} // namespace hvn
