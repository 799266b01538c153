#pragma once
// The swap chain of the main window: presents with the process-wide sync interval and watches the
// display the window is on (refresh rate, DPI scaling, full-screen rectangle).
#include <memory>

#include "framework/core/base/optional.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"
#include "sys/d3d11/swap_chain.hpp"
#include "sys/win/window.hpp"

namespace hvn {

class D3D11Device;

namespace Graphics {
// The sync interval of every present: 0 at start, set by the game shell (1: vertical sync).
extern uint32 PresentSyncInterval;
} // namespace Graphics

class D3D11SwapChain {
public:
    // Throws EngineError "IDXGIFactory2::CreateSwapChainForHwnd() failed" when it cannot.
    D3D11SwapChain(const D3D11Device& device, sys::win::HWND window, const Point& frameBufferSize);
    ~D3D11SwapChain();

    // False when the device was reset or removed (logged).
    bool present();
    void updateRefreshRate();
    Optional<Rect> getFullscreenRect() const;

    void setTargetFrameRateHz(const Optional<double>& rate) { m_targetFrameRate = rate; }
    const Optional<double>& getTargetFrameRateHz() const { return m_targetFrameRate; }
    double getDPIScaling() const { return m_dpiScaling; }
    double getDisplayRefreshRateHz() const { return m_displayRefreshRate; }
    sys::d3d11::SwapChain* getSwapChain() const { return m_swapChain.get(); }

private:
    Rect windowBounds() const;

    sys::win::HWND m_window;
    bool m_flipModel = false;
    std::unique_ptr<sys::d3d11::SwapChain> m_swapChain;
    double m_dpiScaling = 1.0;
    double m_displayRefreshRate = 60.0;
    Rect m_lastWindowBounds{0, 0, 0, 0};
    Optional<double> m_targetFrameRate;
};

} // namespace hvn
