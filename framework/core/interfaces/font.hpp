#pragma once
// Fonts: engine holder slot 6.

namespace hvn {

class IHalvernFont {
public:
    virtual ~IHalvernFont() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
