#pragma once
// Mouse: engine holder slot 25.

namespace hvn {

class IHalvernMouse {
public:
    virtual ~IHalvernMouse() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: buttons and wheel.
    virtual void update() = 0;
};

} // namespace hvn
