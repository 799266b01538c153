#pragma once
// Gamepads: engine holder slot 24.

namespace hvn {

class IHalvernGamepad {
public:
    virtual ~IHalvernGamepad() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame poll; deviceChanged: also look for newly connected pads.
    virtual void update(bool deviceChanged) = 0;
};

} // namespace hvn
