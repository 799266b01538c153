#pragma once
// 2D renderer: engine holder slot 8. Records primitives into the frame's command buffer and
// draws them at the next flush.

namespace hvn {

class IHalvernRenderer2D {
public:
    virtual ~IHalvernRenderer2D() = default;
    // Called by the graphics subsystem's init, not by CSystem::init.
    virtual void init() = 0;
    // Draws every queued command.
    virtual void flush() = 0;
};

} // namespace hvn
