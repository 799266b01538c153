#pragma once
// Object detection: engine holder slot 30.

namespace hvn {

class IHalvernObjectDetection {
public:
    virtual ~IHalvernObjectDetection() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
