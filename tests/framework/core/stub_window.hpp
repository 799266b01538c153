/*
 * Setters write to plain members and getters read them back, with no real window or graphics
 * device involved. Client size and window bounds are separate values, as are scene size and back
 * buffer size, and nothing here derives one from another. The members are protected, so a derived
 * class can put them in any state directly.
 */
#pragma once
// Window and graphics subsystems that keep only their sizes and flags, for tests that replace
// them to watch the frame step.
#include "framework/core/interfaces/graphics.hpp"
#include "framework/core/interfaces/window.hpp"

namespace hvn::test {

class StubWindow : public IHalvernWindow {
public:
    void init() override {}
    void show(bool) override {}
    void update() override {}
    void setTitle(const String& title) override { m_title = title; }
    const String& getTitle() const override { return m_title; }
    void updateWindowBounds(const Rect& rect) override { m_state.bounds = rect; }
    WindowState getState() const override { return m_state; }
    void setScaleMode(ScaleMode mode) override { m_scaleMode = mode; }
    ScaleMode getScaleMode() const override { return m_scaleMode; }
    void setStyle(WindowStyle style) override { m_state.style = style; }
    Point getFrameBufferSize() const override { return m_state.clientSize; }
    Rect getWindowBounds() const override { return m_state.bounds; }
    void setPos(const Point& pos) override { m_state.bounds.setPos(pos); }
    bool resize(const Point& size, WindowResizeOption, bool) override {
        // Only the client size follows; getWindowBounds() keeps its old rectangle. The option is
        // ignored and success is reported for any size.
        m_state.clientSize = size;
        return true;
    }
    void maximize() override {}
    void restore() override {}
    void minimize() override {}
    bool setFullscreen(bool fullscreen, const Optional<Point>&, WindowResizeOption) override {
        // Flips the flag and leaves both sizes alone, even when a resolution is passed.
        m_state.fullscreen = fullscreen;
        return true;
    }
    HWND getHandle() const override { return nullptr; }
    bool changeDisplayResolution(const Point&) override { return false; }
    // Applied at once, not queued: getFrameBufferSize() returns the new size right after the call.
    void requestBackBufferResizing(const Point& clientSize, bool, bool) override { m_state.clientSize = clientSize; }
    void requestToggleFullscreen() override {}

protected:
    WindowState m_state;
    String m_title;
    ScaleMode m_scaleMode = ScaleMode::AspectFit;
};

class StubGraphics : public IHalvernGraphics {
public:
    void init() override {}
    bool present() override { return true; }
    void clear() override {}
    void flush() override {}
    void setTargetFrameRateHz(const Optional<double>&) override {}
    // Remains none after setTargetFrameRateHz().
    Optional<double> getTargetFrameRateHz() const override { return none; }
    double getDPIScaling() const override { return 1.0; }
    double getDisplayRefreshRateHz() const override { return 60.0; }
    void skipClearScreen() override {}
    const Point& getSceneSize() const override { return m_sceneSize; }
    Point getBackBufferSize() const override { return m_backBufferSize; }
    // Leaves the back buffer size as it was; resizeBuffers() sets both.
    void setSceneSize(const Point& size) override { m_sceneSize = size; }
    // The back buffer comes first. Both parameters are Points, so swapped arguments would still
    // compile.
    void resizeBuffers(const Point& backBufferSize, const Point& sceneSize) override {
        m_backBufferSize = backBufferSize;
        m_sceneSize = sceneSize;
    }
    Optional<Rect> getFullscreenRect() const override { return none; }
    void updateRefreshRate() override {}

protected:
    Point m_sceneSize{800, 600};
    Point m_backBufferSize{800, 600};
};

} // namespace hvn::test
