#pragma once
// An engine with the whole graphics stack on a headless GL device: the real 2D renderer draws
// into a scene that tests read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/core/engine/engine.hpp"
#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/d3d11_render_target.hpp"
#include "framework/graphics/graphics_d3d11.hpp"
#include "framework/graphics/renderer2d_d3d11.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "tests/framework/graphics/native_stub_window.hpp"
#include "tests/framework/media/test_engine.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn::test {

using sys::d3d11::test::Rgba;

class Renderer2DEngine : public ::testing::Test {
public:
    static constexpr Point kWindowSize{64, 48};

protected:
    void SetUp() override {
        sys::d3d11::test::UseHeadlessGL();
        HalvernEngine::Factories f;
        f.createLogger = []() -> IHalvernLogger* { return new RecordingLogger; };
        f.createImageFormat = []() -> IHalvernImageFormat* { return new CImageFormat; };
        f.createWindow = []() -> IHalvernWindow* { return new NativeStubWindow(kWindowSize); };
        f.createGraphics = []() -> IHalvernGraphics* { return new CGraphics_D3D11; };
        f.createShader = []() -> IHalvernShader* { return new CShader_D3D11; };
        f.createTexture = []() -> IHalvernTexture* { return new CTexture_D3D11; };
        f.createRenderer2D = []() -> IHalvernRenderer2D* { return new CRenderer2D_D3D11; };
        addFactories(f);
        m_engine = std::make_unique<HalvernEngine>(f);
        ASSERT_NE(m_engine->getWindow()->getHandle(), nullptr);
        m_engine->getImageFormat()->init();
        graphics().init();
        graphics().setBackgroundColor(ColorF(0, 0, 0, 1));
        graphics().clear();
    }
    void TearDown() override { m_engine.reset(); }
    // Further subsystems of a derived fixture.
    virtual void addFactories(HalvernEngine::Factories&) {}

    CGraphics_D3D11& graphics() { return static_cast<CGraphics_D3D11&>(*m_engine->getGraphics()); }
    CRenderer2D_D3D11& renderer() { return static_cast<CRenderer2D_D3D11&>(*m_engine->getRenderer2D()); }
    CShader_D3D11& shaders() { return static_cast<CShader_D3D11&>(*m_engine->getShader()); }
    CTexture_D3D11& textures() { return static_cast<CTexture_D3D11&>(*m_engine->getTexture()); }
    RecordingLogger& logger() { return static_cast<RecordingLogger&>(*m_engine->getLogger()); }

    // Flushes the frame and reads the scene back (resolved), row by row from the top.
    std::vector<Rgba> drawnScene() {
        renderer().flush();
        const auto source = graphics().getRenderTarget()->getCaptureSource();
        return sys::d3d11::test::ReadBack(*graphics().getDevice()->getDevice(), source.texture);
    }
    // One frame as System::Update runs it, and the back buffer read back.
    std::vector<Rgba> presentedBackBuffer() {
        graphics().flush();
        auto pixels = sys::d3d11::test::ReadBack(*graphics().getDevice()->getDevice(),
                                                 graphics().getRenderTarget()->getBackBufferTexture());
        for (Rgba& p : pixels) p[3] = 255;  // the window may have no alpha channel
        return pixels;
    }

    std::unique_ptr<HalvernEngine> m_engine;
};

} // namespace hvn::test
