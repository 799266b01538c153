#pragma once
// An engine with the shader and texture subsystems on a headless device, the recording 2D renderer and the
// image-format registry: texture handles reach real GPU textures, and their drawing is recorded.
#include <memory>

#include "framework/core/engine/engine.hpp"
#include "framework/graphics/renderer2d_recording.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "framework/media/image_format.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn::test {

class TextureEngine : public sys::d3d11::test::D3D11Fixture {
protected:
    void SetUp() override {
        D3D11Fixture::SetUp();
        if (HasFatalFailure()) return;
        HalvernEngine::Factories factories;
        factories.createTexture = []() -> IHalvernTexture* { return new CTexture_D3D11; };
        factories.createRenderer2D = []() -> IHalvernRenderer2D* { return new RecordingRenderer2D; };
        factories.createImageFormat = []() -> IHalvernImageFormat* { return new CImageFormat; };
        factories.createShader = []() -> IHalvernShader* { return new CShader_D3D11; };
        addFactories(factories);
        m_engine = std::make_unique<HalvernEngine>(factories);
        m_engine->getImageFormat()->init();
        shaders().init(&device(), &context());
        textures().init(&device(), &context());
    }
    void TearDown() override {
        m_engine.reset();  // the textures go before the device
        D3D11Fixture::TearDown();
    }

    // Further subsystems a fixture wants in the engine.
    virtual void addFactories(HalvernEngine::Factories&) {}

    CShader_D3D11& shaders() { return static_cast<CShader_D3D11&>(*m_engine->getShader()); }
    CTexture_D3D11& textures() { return static_cast<CTexture_D3D11&>(*m_engine->getTexture()); }
    RecordingRenderer2D& renderer() { return static_cast<RecordingRenderer2D&>(*m_engine->getRenderer2D()); }
    // The one call recorded since the last take.
    DrawCall takeCall() {
        EXPECT_EQ(renderer().pending().size(), 1u);
        DrawCall call = renderer().pending().empty() ? DrawCall{DrawKind::Rect, {}, {}, {}} : renderer().pending().back();
        renderer().clearRecords();
        return call;
    }

    std::unique_ptr<HalvernEngine> m_engine;
};

} // namespace hvn::test
