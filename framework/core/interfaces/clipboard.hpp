#pragma once
// Clipboard: engine holder slot 20.

namespace hvn {

class IHalvernClipboard {
public:
    virtual ~IHalvernClipboard() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
