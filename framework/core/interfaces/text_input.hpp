#pragma once
// Text input: engine holder slot 22.

namespace hvn {

class IHalvernTextInput {
public:
    virtual ~IHalvernTextInput() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: publishes this frame's typed characters.
    virtual void update() = 0;
};

} // namespace hvn
