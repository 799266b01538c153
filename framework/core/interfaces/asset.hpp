#pragma once
// Named asset registry: engine holder slot 0.

namespace hvn {

class IHalvernAsset {
public:
    virtual ~IHalvernAsset() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update.
    virtual void update() = 0;
};

} // namespace hvn
