#pragma once
// Keyboard: engine holder slot 26.

namespace hvn {

class IHalvernKeyboard {
public:
    virtual ~IHalvernKeyboard() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: key states.
    virtual void update() = 0;
};

} // namespace hvn
