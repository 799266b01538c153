#pragma once
// GUI font: engine holder slot 4.

namespace hvn {

class IHalvernGUI {
public:
    virtual ~IHalvernGUI() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
