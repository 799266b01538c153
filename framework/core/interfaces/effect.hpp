#pragma once
// Effect manager: engine holder slot 3. Groups of effects by ID; ID 0 is the null group.
#include <memory>

#include "framework/core/base/types.hpp"
#include "framework/core/engine/effect.hpp"

namespace hvn {

class IHalvernEffect {
public:
    virtual ~IHalvernEffect() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame update: sets every group's pending time from the frame's duration.
    virtual void update() = 0;

    // A new group's ID; 0 when none can be made.
    virtual uint32 create() = 0;
    virtual void release(uint32 id) = 0;
    // Appends the effect, unless the group is paused: the effect then stays with the caller.
    virtual void add(uint32 id, std::unique_ptr<IEffect>&& effect) = 0;
    virtual size_t num_effects(uint32 id) = 0;
    virtual void pause(uint32 id) = 0;
    virtual bool isPaused(uint32 id) = 0;
    virtual void resume(uint32 id) = 0;
    virtual void setSpeed(uint32 id, double speed) = 0;
    virtual double getSpeed(uint32 id) = 0;
    // Advances the group's effects by its pending time and runs them.
    virtual void updateEffects(uint32 id) = 0;
    // Destroys the group's effects; its pending time, speed and pause stay.
    virtual void clear(uint32 id) = 0;
};

} // namespace hvn
