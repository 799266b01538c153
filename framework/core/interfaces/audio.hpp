#pragma once
// Audio engine: engine holder slot 15.

namespace hvn {

class IHalvernAudio {
public:
    virtual ~IHalvernAudio() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
