#pragma once
// Screen capture: engine holder slot 7.

namespace hvn {

class IHalvernScreenCapture {
public:
    virtual ~IHalvernScreenCapture() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: saves the captures requested since the last frame.
    virtual void update() = 0;
};

} // namespace hvn
