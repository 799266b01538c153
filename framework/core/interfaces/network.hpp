#pragma once
// Network information: engine holder slot 13.

namespace hvn {

class IHalvernNetwork {
public:
    virtual ~IHalvernNetwork() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
