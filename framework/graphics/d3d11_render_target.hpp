#pragma once
// The back buffer and the scene: a 4x multisampled target of its own size into which everything
// is drawn, resolved onto the back buffer at the end of the frame.
#include <functional>
#include <memory>

#include "framework/core/values/color.hpp"
#include "framework/core/values/vector2d.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"
#include "sys/d3d11/swap_chain.hpp"

namespace hvn {

class D3D11Device;
class D3D11SwapChain;

class D3D11RenderTarget {
public:
    static constexpr uint32 SceneSampleCount = 4;

    // A render target record: texture and its two views, released together.
    struct Target {
        std::shared_ptr<sys::d3d11::Texture2D> texture;
        std::shared_ptr<sys::d3d11::RenderTargetView> rtv;
        std::shared_ptr<sys::d3d11::ShaderResourceView> srv;
        Point size{0, 0};
        void release() { *this = {}; }
    };

    // Draws the scene bound at pixel-shader slot 0 into the letterbox rectangle of the bound back
    // buffer (the 2D renderer's full-screen draw); true: from the multisampled scene.
    using FullscreenDrawer = std::function<void(bool multisampled)>;

    // Throws EngineError naming the failing call.
    D3D11RenderTarget(const D3D11Device& device, const D3D11SwapChain& swapChain);
    ~D3D11RenderTarget();

    // The scene's texture is made when first used (bound, resolved, read), so that a size set
    // before the first frame does not make it twice. Its clear colour is that of the last clear.
    //
    // Begins a frame: clears the back buffer with the letterbox colour and, when full or unless the
    // skip flag was set, the scene with the background colour; binds the scene when it is made
    // (else the scene is bound by the first draw into it).
    void clear(bool full);
    // Throw EngineError when a target cannot be made.
    void resizeBuffers(const Point& backBufferSize, const Point& sceneSize);
    void resizeScene(const Point& sceneSize);
    // Draws the finished scene onto the back buffer.
    void resolve();
    // Brings the single-sample copy of the scene up to date.
    void resolveScene();
    struct CaptureSource {
        std::shared_ptr<sys::d3d11::Texture2D> texture;
        Point size;
    };
    CaptureSource getCaptureSource();
    // which: 0 back buffer, 1 scene, anything else none.
    void bindRenderTarget(uint32 which);
    void bindRenderTargetView(const std::shared_ptr<sys::d3d11::RenderTargetView>& view);

    void setFullscreenDrawer(FullscreenDrawer drawer) { m_drawFullscreen = std::move(drawer); }
    const Point& getBackBufferSize() const { return m_backBuffer.size; }
    const Point& getSceneSize() const { return m_scene.size; }
    const Target& getScene() {
        makeScene();
        return m_scene;
    }
    const Target& getResolvedScene() const { return m_resolvedScene; }
    const std::shared_ptr<sys::d3d11::Texture2D>& getBackBufferTexture() const { return m_backBuffer.texture; }
    void setBackgroundColor(const ColorF& color) { m_backgroundColor = color; }
    const ColorF& getBackgroundColor() const { return m_backgroundColor; }
    void setLetterboxColor(const ColorF& color) { m_letterboxColor = color; }
    const ColorF& getLetterboxColor() const { return m_letterboxColor; }
    void setSkipClear(bool skip) { m_skipClear = skip; }
    bool getSkipClear() const { return m_skipClear; }
    void setFilter(bool filter) { m_filter = filter; }
    bool getFilter() const { return m_filter; }

private:
    // The scene scaled into the letterbox rectangle through the full-screen draw.
    void drawScaled();
    void createRTVFromBackBuffer();
    // Makes the scene's texture at its size, cleared with the last clear's colour, if not made.
    void makeScene();
    // Forgets the scene's texture; the next use makes one of the size.
    void setSceneSize(const Point& size);
    void createRenderTarget2D(Target& target, const Point& size, uint32 sampleCount);
    void unbind();

    sys::d3d11::Device* m_device;
    sys::d3d11::DeviceContext* m_context;
    sys::d3d11::SwapChain* m_swapChain;
    Target m_backBuffer;
    Target m_scene;
    Target m_resolvedScene;
    ColorF m_sceneClearColor{11 / 255.0, 22 / 255.0, 33 / 255.0, 1};
    bool m_skipClear = false;
    ColorF m_letterboxColor{1 / 255.0, 2 / 255.0, 3 / 255.0, 1};
    ColorF m_backgroundColor{11 / 255.0, 22 / 255.0, 33 / 255.0, 1};
    bool m_filter = true;
    FullscreenDrawer m_drawFullscreen;
};

} // namespace hvn
