#pragma once
// Drag and drop: engine holder slot 19.

namespace hvn {

class IHalvernDragDrop {
public:
    virtual ~IHalvernDragDrop() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: this frame's dropped items.
    virtual void update() = 0;
};

} // namespace hvn
