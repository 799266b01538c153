#pragma once
// Effect manager: engine holder slot 3.

namespace hvn {

class IHalvernEffect {
public:
    virtual ~IHalvernEffect() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: advances every effect.
    virtual void update() = 0;
};

} // namespace hvn
