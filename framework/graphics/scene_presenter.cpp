/*
 * Scales a finished scene into the back buffer, centred and with its proportions kept. The
 * constructor gets the shaders once; draw() then asks FitScene() for the placement, sets the
 * states it depends on, limits output to the fitted rectangle through the viewport and draws one
 * triangle. It leaves those states changed, and the caller must have bound the target and the
 * scene's view beforehand.
 */
#include "framework/graphics/scene_presenter.hpp"

#include <algorithm>

#include "framework/core/error.hpp"
#include "framework/graphics/render_state_cache.hpp"
#include "framework/graphics/shader_d3d11.hpp"

namespace hvn {

LetterboxComposition FitScene(const Point& sceneSize, const Point& backBufferSize) {
    // Avoids dividing by zero; the result is then scale 1 with no offset.
    if (sceneSize.x <= 0 || sceneSize.y <= 0) return {};
    // The smaller ratio makes both sides fit: 800x600 into 1920x1080 gives min(2.4, 1.8) = 1.8, so
    // the scene is 1440 wide with an offset of 240 left and 0 on top.
    const float scale = std::min(float(backBufferSize.x) / float(sceneSize.x), float(backBufferSize.y) / float(sceneSize.y));
    return {scale, (float(backBufferSize.x) - float(sceneSize.x) * scale) * 0.5f, (float(backBufferSize.y) - float(sceneSize.y) * scale) * 0.5f};
}

ScenePresenter::ScenePresenter(CShader_D3D11& shaders, sys::d3d11::Device& device, D3D11BlendState& blend,
                               D3D11RasterizerState& rasterizer, D3D11SamplerState& sampler)
    : m_shaders(shaders), m_context(device.GetImmediateContext()), m_blend(blend), m_rasterizer(rasterizer), m_sampler(sampler) {
    m_vertexShader = shaders.createVSFromFile(U"/engine/shader/fullscreen.vs");
    m_multisamplePS = shaders.createPSFromFile(U"/engine/shader/fullscreen_ms.ps");
    sys::d3d11::BufferDesc desc;
    desc.byteWidth = 16;
    desc.usage = sys::d3d11::Usage::Dynamic;
    desc.bindFlags = sys::d3d11::BindConstantBuffer;
    desc.cpuAccessFlags = sys::d3d11::CpuAccessWrite;
    // An ID of 0 counts as a failed shader.
    if (m_vertexShader == 0 || m_multisamplePS == 0 || sys::d3d11::Failed(device.CreateBuffer(desc, nullptr, &m_constants)))
        throw EngineError(U"ScenePresenter: the full-screen shaders could not be made");
}

// The shader IDs stay with the shader subsystem, which the engine destroys before the graphics
// subsystem; its tables release them.
ScenePresenter::~ScenePresenter() = default;

void ScenePresenter::draw(const Point& sceneSize, const Point& backBufferSize, bool multisampled) {
    const LetterboxComposition fit = FitScene(sceneSize, backBufferSize);
    m_blend.set(BlendState(2));            // no blending
    m_rasterizer.set(RasterizerState(2));  // solid, no culling
    m_sampler.setPS(0, SamplerState(SamplerState::Default2D));
    const sys::d3d11::Viewport viewport{fit.offsetX, fit.offsetY, float(sceneSize.x) * fit.scale, float(sceneSize.y) * fit.scale, 0, 1};
    m_context.RSSetViewports(std::span(&viewport, 1));
    // Without an input layout no vertex data is read; the vertex shader has to make its three
    // corners from the vertex index.
    m_context.IASetInputLayout(nullptr);
    m_context.IASetPrimitiveTopology(sys::d3d11::PrimitiveTopology::TriangleList);
    m_shaders.setVS(m_vertexShader);
    if (multisampled) {
        const float size[4] = {float(sceneSize.x), float(sceneSize.y), 0, 0};
        m_context.UpdateSubresource(m_constants, size, sizeof size);
        m_context.PSSetConstantBuffers(0, std::span(&m_constants, 1));
        m_shaders.setPS(m_multisamplePS);
    } else {
        m_shaders.setPS(m_shaders.getEnginePS(CShader_D3D11::EnginePSCopy).id());
    }
    m_context.Draw(3, 0);
}

} // namespace hvn
