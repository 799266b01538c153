#pragma once
// Graphics device and presentation: engine holder slot 11.
#include "framework/core/base/optional.hpp"
#include "framework/core/values/color.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

class IHalvernGraphics {
public:
    virtual ~IHalvernGraphics() = default;
    // Creates the device and swap chain and initialises shaders, textures and the 2D renderer.
    // Throws EngineError when it cannot.
    virtual void init() = 0;
    // False when the device was reset or removed (the failure is logged as kind fail).
    virtual bool present() = 0;
    // Begins the next frame: clears the scene render target.
    virtual void clear() = 0;
    // Flushes the 2D renderer and resolves the scene into the back buffer.
    virtual void flush() = 0;
    // The rate the presentation paces to when vertical sync is not used; none: not paced.
    virtual void setTargetFrameRateHz(const Optional<double>& rate) = 0;
    virtual Optional<double> getTargetFrameRateHz() const = 0;
    virtual double getDPIScaling() const = 0;
    virtual double getDisplayRefreshRateHz() const = 0;
    // The next frame is not cleared.
    virtual void skipClearScreen() = 0;
    // The scene's size in pixels.
    virtual const Point& getSceneSize() const = 0;

    // Sizes the window keeps in step (application thread).
    virtual Point getBackBufferSize() const = 0;
    virtual void setSceneSize(const Point& size) = 0;
    virtual void resizeBuffers(const Point& backBufferSize, const Point& sceneSize) = 0;
    // The rectangle of the display that full screen should cover; none: the window decides.
    virtual Optional<Rect> getFullscreenRect() const = 0;
    // Reads the display refresh rate again (after a full-screen change).
    virtual void updateRefreshRate() = 0;
    // The device's context is current on one thread at a time: the application thread lets it go
    // when Main returns, and the process thread takes it back before the subsystems are
    // destroyed, so their GPU objects are freed.
    virtual void releaseContext() {}
    virtual void acquireContext() {}
    // The colour the scene is cleared with each frame, and that of the bars around the fitted scene.
    virtual void setBackgroundColor(const ColorF&) {}
    virtual void setLetterboxColor(const ColorF&) {}
    // true: the presentation resolves the multisampled scene into a single-sample copy and draws
    // that; false: it draws straight from the multisampled scene.
    virtual void setSceneTextureFilter(bool) {}
};

} // namespace hvn
