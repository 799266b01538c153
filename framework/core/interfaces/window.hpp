#pragma once
// Main window: engine holder slot 29.

namespace hvn {

class IHalvernWindow {
public:
    virtual ~IHalvernWindow() = default;
    // Sets up the main window; throws EngineError when it cannot be created.
    virtual void init() = 0;
    // true: shows the window and brings it to the foreground; false: hides it.
    virtual void show(bool visible) = 0;
    // Per-frame update: applies the size and full-screen changes requested since the last frame.
    virtual void update() = 0;
};

} // namespace hvn
