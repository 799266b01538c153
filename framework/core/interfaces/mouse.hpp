#pragma once
// Mouse: engine holder slot 25. Buttons 0 left, 1 right, 2 middle, 3 to 7 X1 to X5.
#include "framework/core/base/types.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

// Wheel movement of one frame, in notches; vertical positive toward the user,
// horizontal positive to the right.
struct MouseWheel {
    double horizontal = 0.0;
    double vertical = 0.0;
};

class IHalvernMouse {
public:
    virtual ~IHalvernMouse() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: buttons and wheel. Runs after the keyboard's update.
    virtual void update() = 0;
    // The button queries; buttons past 7 answer false and 0.
    virtual bool down(uint32 button) const = 0;
    virtual bool pressed(uint32 button) const = 0;
    virtual bool up(uint32 button) const = 0;
    virtual Duration pressedDuration(uint32 button) const = 0;
    virtual const MouseWheel& wheel() const = 0;
    // From the window procedure (any thread): adds to the wheel of the next frame.
    virtual void onScroll(double vertical, double horizontal) = 0;
};

} // namespace hvn
