#pragma once
// Signed-distance-field fonts: engine holder slot 5.

namespace hvn {

class IHalvernSDFFont {
public:
    virtual ~IHalvernSDFFont() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
