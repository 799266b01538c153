#pragma once
// Toast notifications: engine holder slot 12.

namespace hvn {

class IHalvernToastNotification {
public:
    virtual ~IHalvernToastNotification() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
