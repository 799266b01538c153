#pragma once
// XInput controllers: engine holder slot 23.

namespace hvn {

class IHalvernXInput {
public:
    virtual ~IHalvernXInput() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame poll; deviceChanged: also look for newly connected controllers.
    virtual void update(bool deviceChanged) = 0;
};

} // namespace hvn
