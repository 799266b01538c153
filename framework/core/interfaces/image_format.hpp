#pragma once
// Image-format registry: engine holder slot 31.

namespace hvn {

class IHalvernImageFormat {
public:
    virtual ~IHalvernImageFormat() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
