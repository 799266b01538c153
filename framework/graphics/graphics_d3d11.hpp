#pragma once
// The graphics subsystem: owns the device, the swap chain, the scene render target and the state
// caches, and brings up the shader, texture and 2D-renderer subsystems. Application thread.
#include <memory>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/graphics.hpp"
#include "framework/core/values/color.hpp"

namespace hvn {

class D3D11Device;
class D3D11SwapChain;
class D3D11RenderTarget;
class D3D11BlendState;
class D3D11RasterizerState;
class D3D11DepthStencilState;
class D3D11SamplerState;
class D3D11ScreenCapture;
class Image;

class CGraphics_D3D11 final : public IHalvernGraphics {
public:
    CGraphics_D3D11();
    ~CGraphics_D3D11() override;

    // Throws EngineError when the device, swap chain, targets or the three subsystems fail.
    void init() override;
    // False when the device was reset or removed.
    bool present() override;
    void clear() override;
    void flush() override;
    void setSceneTextureFilter(bool enabled) override;
    bool getSceneTextureFilter() const;
    void setBackgroundColor(const ColorF& color) override;
    void setLetterboxColor(const ColorF& color) override;
    void setTargetFrameRateHz(const Optional<double>& rate) override;
    Optional<double> getTargetFrameRateHz() const override;
    double getDPIScaling() const override;
    double getDisplayRefreshRateHz() const override;
    void skipClearScreen() override;
    Point getBackBufferSize() const override;
    const Point& getSceneSize() const override;
    void setSceneSize(const Point& size) override;
    void resizeBuffers(const Point& backBufferSize, const Point& sceneSize) override;
    Optional<Rect> getFullscreenRect() const override;
    void updateRefreshRate() override;
    void releaseContext() override;
    void acquireContext() override;

    // For the 2D renderer, the constant buffers and tests (null before init).
    D3D11Device* getDevice() const { return m_device.get(); }
    D3D11RenderTarget* getRenderTarget() const { return m_renderTarget.get(); }
    D3D11BlendState* getBlendState() const { return m_blendState.get(); }
    D3D11RasterizerState* getRasterizerState() const { return m_rasterizerState.get(); }
    D3D11SamplerState* getSamplerState() const { return m_samplerState.get(); }

    // Screen capture: the next successful present copies the scene (at the scene size) into the
    // capture image.
    void requestScreenCapture();
    bool isScreenCaptureRequested() const;
    // Whether the last capture read the frame back.
    bool screenCaptureSucceeded() const { return m_captureSucceeded; }
    // The last captured frame (empty before the first).
    const Image& getScreenCapture() const;

private:
    // Destroyed in reverse: the state caches, the render target, the swap chain, the device.
    std::unique_ptr<D3D11Device> m_device;
    std::unique_ptr<D3D11SwapChain> m_swapChain;
    std::unique_ptr<D3D11RenderTarget> m_renderTarget;
    std::unique_ptr<D3D11BlendState> m_blendState;
    std::unique_ptr<D3D11RasterizerState> m_rasterizerState;
    std::unique_ptr<D3D11DepthStencilState> m_depthStencilState;
    std::unique_ptr<D3D11SamplerState> m_samplerState;
    std::unique_ptr<D3D11ScreenCapture> m_screenCapture;
    bool m_captureSucceeded = false;
    Optional<double> m_targetFrameRate;  // kept until the swap chain exists
    // Sizes asked for before init (the window's default client size until then).
    Point m_pendingBackBufferSize{800, 600};
    Point m_pendingSceneSize{800, 600};
    // Last, so its destructor line comes before the objects go.
    detail::SubsystemLog m_log{U"CGraphics_D3D11"};
};

} // namespace hvn
