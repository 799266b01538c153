#pragma once
#include "framework/core/engine.hpp"
#include "framework/core/interfaces/graphics.hpp"
#include "framework/core/interfaces/renderer2d.hpp"
#include "framework/core/interfaces/shader.hpp"
#include "framework/core/interfaces/texture.hpp"
#include "framework/core/interfaces/window.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: no device; presenting always succeeds, flushing flushes the 2D renderer.
// The back buffer and the scene are only sizes: the back buffer starts at the window's client size.
class CGraphics_D3D11 final : public IHalvernGraphics {
public:
    void init() override {
        detail::LogInitStarted(U"CGraphics_D3D11");
        const HalvernEngine& engine = *HalvernEngine::instance;
        engine.getShader()->init();
        engine.getTexture()->init();
        m_backBufferSize = engine.getWindow()->getFrameBufferSize();
        m_sceneSize = m_backBufferSize;
        engine.getRenderer2D()->init();
        detail::LogInitialized(U"CGraphics_D3D11");
    }
    bool present() override { return true; }
    void clear() override {}
    void flush() override { HalvernEngine::instance->getRenderer2D()->flush(); }
    void setTargetFrameRateHz(const Optional<double>& rate) override { m_targetFrameRate = rate; }
    Optional<double> getTargetFrameRateHz() const override { return m_targetFrameRate; }
    double getDPIScaling() const override { return 1.0; }
    double getDisplayRefreshRateHz() const override { return 60.0; }
    void skipClearScreen() override {}
    const Point& getSceneSize() const override { return m_sceneSize; }
    Point getBackBufferSize() const override { return m_backBufferSize; }
    void setSceneSize(const Point& size) override { m_sceneSize = size; }
    void resizeBuffers(const Point& backBufferSize, const Point& sceneSize) override {
        m_backBufferSize = backBufferSize;
        m_sceneSize = sceneSize;
    }
    Optional<Rect> getFullscreenRect() const override { return none; }
    void updateRefreshRate() override {}

private:
    Optional<double> m_targetFrameRate;
    Point m_backBufferSize{800, 600};
    Point m_sceneSize{800, 600};
    detail::SubsystemLog m_log{U"CGraphics_D3D11"};
};

} // namespace hvn
