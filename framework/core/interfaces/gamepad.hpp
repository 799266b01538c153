#pragma once
// Gamepads: engine holder slot 24. Indexes 0 to 15; codes 0 to (buttons - 1) are the buttons,
// 128 to 131 the hat's up, right, down and left; any other index or code answers false and 0.
#include "framework/core/api/gamepad.hpp"
#include "framework/core/base/optional.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

class IHalvernGamepad {
public:
    virtual ~IHalvernGamepad() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame poll; deviceChanged: also look for newly connected pads.
    virtual void update(bool deviceChanged) = 0;
    virtual bool isConnected(size_t index) const = 0;
    // An empty record for an index beyond 15.
    virtual const GamepadInfo& getInfo(size_t index) const = 0;
    virtual bool down(size_t index, uint32 code) const = 0;
    virtual bool pressed(size_t index, uint32 code) const = 0;
    virtual bool up(size_t index, uint32 code) const = 0;
    virtual Duration pressedDuration(size_t index, uint32 code) const = 0;
    // The hat's angle in whole degrees while it is pushed.
    virtual Optional<int32> getPOV(size_t index) const = 0;
    // Throws Error for an index beyond 15.
    virtual GamepadController& getState(size_t index) = 0;
};

} // namespace hvn
