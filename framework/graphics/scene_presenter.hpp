#pragma once
// Draws the scene into the letterbox rectangle of the back buffer when the two differ in size:
// linearly filtered from the resolved scene, or the nearest texel's four samples averaged from the
// multisampled scene.
//
// FIXME: this is the 2D renderer's full-screen draw; it moves there when the renderer is built.
#include <memory>

#include "framework/math/vector2d.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

namespace hvn {

class CShader_D3D11;
class D3D11BlendState;
class D3D11RasterizerState;
class D3D11SamplerState;

// How a scene is fitted into a back buffer: uniform scale, centred.
struct LetterboxComposition {
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
};
LetterboxComposition FitScene(const Point& sceneSize, const Point& backBufferSize);

class ScenePresenter {
public:
    // Loads its shaders through the shader subsystem (which keeps them until it goes); throws
    // EngineError when they fail.
    ScenePresenter(CShader_D3D11& shaders, sys::d3d11::Device& device, D3D11BlendState& blend, D3D11RasterizerState& rasterizer,
                   D3D11SamplerState& sampler);
    ~ScenePresenter();
    ScenePresenter(const ScenePresenter&) = delete;
    ScenePresenter& operator=(const ScenePresenter&) = delete;

    // Draws the view at pixel-shader slot 0 into the bound back buffer.
    void draw(const Point& sceneSize, const Point& backBufferSize, bool multisampled);

private:
    CShader_D3D11& m_shaders;
    sys::d3d11::DeviceContext& m_context;
    D3D11BlendState& m_blend;
    D3D11RasterizerState& m_rasterizer;
    D3D11SamplerState& m_sampler;
    uint32 m_vertexShader = 0;
    uint32 m_multisamplePS = 0;
    std::shared_ptr<sys::d3d11::Buffer> m_constants;  // the scene size for the multisampled path
};

} // namespace hvn
