#pragma once
// Main window: engine holder slot 29.
#include "framework/core/api/window_state.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/text/string.hpp"

namespace hvn {

namespace sys::win {
struct NativeWindow; // sys/win/window.hpp, which only the window subsystem needs
} // namespace sys::win

// The native window handle, sys::win::HWND; null is none.
using HWND = sys::win::NativeWindow*;

class IHalvernWindow {
public:
    virtual ~IHalvernWindow() = default;
    // Creates the (hidden) main window on the process thread; throws EngineError when it cannot.
    virtual void init() = 0;
    // true: shows the window and brings it to the foreground; false: hides it.
    virtual void show(bool visible) = 0;
    // Per-frame update: applies the size and full-screen changes requested since the last frame.
    virtual void update() = 0;
    // An equal text changes nothing.
    virtual void setTitle(const String& title) = 0;
    virtual const String& getTitle() const = 0;
    // Window procedure: the outer window rectangle changed.
    virtual void updateWindowBounds(const Rect& rect) = 0;
    // A copy of the state record.
    virtual WindowState getState() const = 0;
    virtual void setScaleMode(ScaleMode mode) = 0;
    virtual ScaleMode getScaleMode() const = 0;
    virtual void setStyle(WindowStyle style) = 0;
    // The client size, for the swap chain.
    virtual Point getFrameBufferSize() const = 0;
    virtual Rect getWindowBounds() const = 0;
    // Moves the outer window's top-left corner; ignored in full screen.
    virtual void setPos(const Point& pos) = 0;
    // Resizes the client area (at least the minimum size); the state's client size follows when
    // the window reports its new size.
    virtual bool resize(const Point& size, WindowResizeOption option, bool centering) = 0;
    virtual void maximize() = 0;
    virtual void restore() = 0;
    virtual void minimize() = 0;
    // Enters or leaves full screen, with a display mode of the given size when one is given.
    // False, with nothing changed, when that mode cannot be set.
    virtual bool setFullscreen(bool fullscreen, const Optional<Point>& size, WindowResizeOption option) = 0;
    virtual HWND getHandle() const = 0;
    virtual bool changeDisplayResolution(const Point& size) = 0;
    // Window procedure: a size report of the client area.
    virtual void requestBackBufferResizing(const Point& clientSize, bool minimized, bool maximized) = 0;
    // Window procedure: Alt+Enter.
    virtual void requestToggleFullscreen() = 0;
};

} // namespace hvn
