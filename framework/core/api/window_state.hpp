#pragma once
// The main window's state record and the enumerations of the window functions.
#include "framework/core/base/types.hpp"
#include "framework/core/values/rect.hpp"
#include "framework/core/values/vector2d.hpp"

namespace hvn {

enum class WindowStyle : int32 {
    Fixed = 0,
    Sizable = 1,
    Frameless = 2,
};

// How a window size change treats the scene: only ResizeSceneSize, or UseDefaultScaleMode under
// ScaleMode::ResizeFill, resizes the scene with the window.
enum class WindowResizeOption : int32 {
    ResizeSceneSize = 0,
    KeepSceneSize = 1,
    UseDefaultScaleMode = 2,
};

enum class ScaleMode : int32 {
    ResizeFill = 0,
    AspectFit = 1,
};

struct WindowState {
    // Client area, kept by the window procedure.
    Point clientSize{800, 600};
    // Smallest client size a resize applies.
    Point minimumSize{240, 180};
    // Outer window rectangle in screen coordinates; zero until the window exists.
    Rect bounds{0, 0, 0, 0};
    // Thickness of the vertical (x) and horizontal (y) borders.
    Point frameSize{0, 0};
    int32 titleBarHeight = 0;
    WindowStyle style = WindowStyle::Fixed;
    double scaling = 1.0;
    bool minimized = false;
    bool maximized = false;
    // The window covers a display.
    bool fullscreen = false;
};

} // namespace hvn
