#include "sys/d3d11/swap_chain.hpp"

#include <SDL.h>

#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"
#include "sys/d3d11/gl.hpp"

namespace hvn::sys::d3d11 {

namespace {
void DrawableSize(SDL_Window* window, uint32_t& width, uint32_t& height) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (width == 0) width = uint32_t(std::max(w, 1));
    if (height == 0) height = uint32_t(std::max(h, 1));
}
} // namespace

SwapChain::SwapChain(Device& device, const SwapChainDesc& desc) : m_device(device), m_desc(desc) {
    DrawableSize(device.GetWindow(), m_desc.width, m_desc.height);
    m_buffer = device.makeBackBuffer(m_desc.width, m_desc.height);
}

Result SwapChain::Present(uint32_t syncInterval) {
    // Without the display there is nothing to show on, and no success to withhold: the
    // application goes on to see the end that the display's loss asked for.
    if (!m_device.ensureCurrent() && Failed(m_device.GetDeviceRemovedReason())) return kOccluded;
    if (m_buffer) m_device.GetImmediateContext().makePendingClear(*m_buffer);
    const int interval = int(std::min<uint32_t>(syncInterval, 1));
    if (interval != m_swapInterval) {
        // Only when it differs: a driver without vsync control refuses every time (setting SDL's
        // per-thread error text) and keeps its own.
        if (SDL_GL_GetSwapInterval() != interval) SDL_GL_SetSwapInterval(interval);
        m_swapInterval = interval;
    }
    SDL_GL_SwapWindow(m_device.GetWindow());
    GLenum error = glGetError();
    Result result = kOk;
    while (error != GL_NO_ERROR) {
        if (error == GL_CONTEXT_LOST) result = kDeviceRemoved;
        error = glGetError();
    }
    return result;
}

Result SwapChain::ResizeBuffers(uint32_t width, uint32_t height) {
    if (m_buffer.use_count() > 1) return kInvalidArg;
    DrawableSize(m_device.GetWindow(), width, height);
    m_desc.width = width;
    m_desc.height = height;
    m_buffer = m_device.makeBackBuffer(width, height);
    m_device.GetImmediateContext().backBufferResized();
    return kOk;
}

} // namespace hvn::sys::d3d11
