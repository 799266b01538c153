#pragma once
// Keyboard: engine holder slot 26. Key codes are virtual-key codes (0 to 255).
#include "framework/core/base/types.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

class IHalvernKeyboard {
public:
    virtual ~IHalvernKeyboard() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: key states.
    virtual void update() = 0;
    // Went down in this frame / held / released in this frame / held for how long. Codes past
    // 255 answer false and 0.
    virtual bool down(uint32 code) const = 0;
    virtual bool pressed(uint32 code) const = 0;
    virtual bool up(uint32 code) const = 0;
    virtual Duration pressedDuration(uint32 code) const = 0;
};

} // namespace hvn
