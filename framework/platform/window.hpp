#pragma once
// The main window (engine holder slot 29) on sys/win. Created hidden by init on the process
// thread; the first System::Update shows it. The window procedure (process thread) records sizes,
// moves and the full-screen toggle key; update (application thread) applies them to the graphics
// subsystem once per frame. A mutex guards the state and the requests, and is never held across a
// native call (those run on the process thread, which may call back into the window).
#include <mutex>

#include "framework/core/engine/subsystem_log.hpp"
#include "framework/core/interfaces/window.hpp"
#include "sys/win/messages.hpp"

namespace hvn {

class CWindow final : public IHalvernWindow {
public:
    CWindow() = default;
    ~CWindow() override;

    void init() override;
    void show(bool visible) override;
    void update() override;
    void setTitle(const String& title) override;
    const String& getTitle() const override { return m_title; }
    void updateWindowBounds(const Rect& rect) override;
    WindowState getState() const override;
    void setScaleMode(ScaleMode mode) override;
    ScaleMode getScaleMode() const override;
    void setStyle(WindowStyle style) override;
    Point getFrameBufferSize() const override;
    Rect getWindowBounds() const override;
    void setPos(const Point& pos) override;
    bool resize(const Point& size, WindowResizeOption option, bool centering) override;
    void maximize() override;
    void restore() override;
    void minimize() override;
    bool setFullscreen(bool fullscreen, const Optional<Point>& displaySize, WindowResizeOption option) override;
    HWND getHandle() const override { return m_window; }
    bool changeDisplayResolution(const Point& size) override;
    void requestBackBufferResizing(const Point& clientSize, bool minimized, bool maximized) override;
    void requestToggleFullscreen() override;

    // The native style bits of a window style; any other value is WS_OVERLAPPEDWINDOW.
    static uint32 StyleBits(WindowStyle style);

private:
    void createWindow();
    bool resizeClient(const Point& size, bool centering);
    // Takes the window to cover the display; returns the covered size.
    Point enterBorderlessFullscreen();
    // Whether the primary display offers a mode of the size.
    static bool testDisplayMode(const Point& size);
    uint32 currentStyleBits() const;

    HWND m_window = nullptr;
    String m_title = U"Halvern App";
    String m_actualTitle = U"Halvern App";
    bool m_displayChanged = false;

    mutable std::mutex m_mutex; // guards the fields below
    WindowState m_state;
    ScaleMode m_scaleMode = ScaleMode::AspectFit;
    Rect m_savedWindowRect;
    int32 m_refreshRateCountdown = 0;
    bool m_backBufferResizingPending = false;
    Point m_backBufferResizingRequest{0, 0};
    bool m_toggleFullscreenRequest = false;

    detail::SubsystemLog m_log{U"CWindow"};
};

// The main window's procedure (process thread): turns messages into calls on the subsystems.
void MainWindowProcedure(const sys::win::Message& message);

} // namespace hvn
