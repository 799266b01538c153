/*
 * Owns the window's swap chain and keeps the display's refresh rate current as the window moves.
 * The constructor creates the chain, queries the rate and records the window's bounds; each
 * present() then compares fresh bounds with the recorded ones and queries the rate again only when
 * they differ. The display queries work from the window handle alone, while present() needs the
 * chain and reads the shared sync interval on every call.
 */
#include "framework/graphics/d3d11_swap_chain.hpp"

#include <cmath>

#include "framework/core/api/logger.hpp"
#include "framework/core/base/error.hpp"
#include "framework/core/text/format_placeholders.hpp"
#include "framework/graphics/d3d11_device.hpp"
#include "sys/win/display.hpp"

namespace hvn {

uint32 Graphics::PresentSyncInterval = 0;

D3D11SwapChain::D3D11SwapChain(const D3D11Device& device, sys::win::HWND window, const Point& frameBufferSize) : m_window(window) {
    Logger.write(LogKind::Trace, U"D3D11SwapChain::D3D11SwapChain()");
    m_flipModel = device.hasFactory5();
    Logger.write(LogKind::Trace, FormatPlaceholders(U"Use flip model = {}", m_flipModel ? U"true" : U"false"));
    Logger.write(LogKind::Trace, U"IDXGIFactory2::CreateSwapChainForHwnd()");
    // Checked before the casts below, which would turn a negative size into a huge unsigned one.
    if (frameBufferSize.x <= 0 || frameBufferSize.y <= 0) throw EngineError(U"IDXGIFactory2::CreateSwapChainForHwnd() failed");
    sys::d3d11::SwapChainDesc desc;
    desc.width = uint32(frameBufferSize.x);
    desc.height = uint32(frameBufferSize.y);
    desc.format = sys::d3d11::Format::R8G8B8A8_UNorm;
    desc.bufferCount = 2;
    m_swapChain = std::make_unique<sys::d3d11::SwapChain>(*device.getDevice(), desc);
    // The window layer already keeps Alt+Enter and window changes to itself.
    Logger.write(LogKind::Trace, U"IDXGIFactory1::MakeWindowAssociation()");
    updateRefreshRate();
    // Recorded so that the first present() repeats the rate query only if the window has moved or
    // changed size since.
    m_lastWindowBounds = windowBounds();
}

D3D11SwapChain::~D3D11SwapChain() = default;

Rect D3D11SwapChain::windowBounds() const {
    // Read every frame: the snapshot, so presenting never waits for the process thread.
    sys::win::WindowSnapshot snapshot;
    // The empty rectangle counts as a change of bounds in present(), so losing the snapshot
    // triggers one rate query and getting it back another.
    if (!sys::win::GetWindowSnapshot(m_window, snapshot)) return {0, 0, 0, 0};
    const sys::win::RECT& r = snapshot.outer;
    // Edges become position and size: left 100, right 900 gives x 100 and width 800.
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void D3D11SwapChain::updateRefreshRate() {
    // The process is DPI-unaware, so the scaling stays 1.0.
    m_dpiScaling = 1.0;
    double rate = 60.0;
    sys::win::DisplayMode mode;
    // The display the window is on: each display has its own rate.
    if (sys::win::GetWindowDisplayMode(m_window, mode) && mode.refreshRate > 0) rate = mode.refreshRate;
    // A window being dragged comes here on many frames, so only a change is stored and logged. The
    // field starts at 60, hence a 60 Hz display logs nothing at startup.
    if (rate != m_displayRefreshRate || std::isnan(m_displayRefreshRate)) {
        m_displayRefreshRate = rate;
        Logger.write(LogKind::Info, FormatPlaceholders(U"Display refresh rate: {:.0f} Hz", rate));
    }
}

bool D3D11SwapChain::present() {
    const Rect bounds = windowBounds();
    if (bounds != m_lastWindowBounds) {
        updateRefreshRate();
        m_lastWindowBounds = bounds;
    }
    const uint32 interval = Graphics::PresentSyncInterval;
    // With interval 0 the target frame rate is only reported; the shell paces its own frames.
    const sys::d3d11::Result result = m_swapChain->Present(interval);
    const char32_t* call = interval != 0 ? U"IDXGISwapChain1" : U"IDXGISwapChain";
    // Only this result and the removal below make present() return false; any other code counts as
    // presented.
    if (result == sys::d3d11::kDeviceReset) {
        Logger.write(LogKind::Fail, FormatPlaceholders(U"❌ {}::Present() failed (DXGI_ERROR_DEVICE_RESET)", StringView(call)));
        return false;
    }
    if (result == sys::d3d11::kDeviceRemoved) {
        Logger.write(LogKind::Fail, FormatPlaceholders(U"❌ {}::Present() failed (DXGI_ERROR_DEVICE_REMOVED)", StringView(call)));
        return false;
    }
    return true;
}

Optional<Rect> D3D11SwapChain::getFullscreenRect() const {
    Logger.write(LogKind::Trace, U"D3D11SwapChain::getFullscreenRect()");
    const int index = sys::win::MonitorIndexOfWindow(m_window);
    const auto monitors = sys::win::EnumerateMonitors();
    // The index and the list come from separate calls, so a display change between them could
    // leave the index out of range.
    if (index < 0 || size_t(index) >= monitors.size()) return none;
    const sys::win::RECT& r = monitors[size_t(index)].monitor;
    return Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

} // namespace hvn
