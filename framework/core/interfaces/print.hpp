#pragma once
// Print overlay: engine holder slot 2.

namespace hvn {

class IHalvernPrint {
public:
    virtual ~IHalvernPrint() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Draws the overlay's buffered lines into the frame, before the flush.
    virtual void draw() = 0;
};

} // namespace hvn
