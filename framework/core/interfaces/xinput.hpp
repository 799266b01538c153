#pragma once
// XInput controllers: engine holder slot 23. User indexes 0 to 3; codes 0 to 15 (the button
// word's bits); any other index or code answers false and 0 and is ignored by the setters.
#include <utility>

#include "framework/core/api/xinput.hpp"
#include "framework/core/base/types.hpp"
#include "framework/core/time/duration.hpp"

namespace hvn {

class IHalvernXInput {
public:
    virtual ~IHalvernXInput() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
    // Per-frame poll; deviceChanged: also look for newly connected controllers.
    virtual void update(bool deviceChanged) = 0;
    virtual bool isConnected(size_t userIndex) const = 0;
    // which: 0 left trigger, 1 right trigger, 2 left thumb, 3 right thumb.
    virtual void setDeadZone(size_t userIndex, int32 which, const DeadZone& deadZone) = 0;
    virtual void setVibration(size_t userIndex, double left, double right) = 0;
    // The last speeds set: {left, right}.
    virtual std::pair<double, double> getVibration(size_t userIndex) const = 0;
    virtual void pauseVibration(size_t userIndex) = 0;
    virtual void resumeVibration(size_t userIndex) = 0;
    virtual bool down(size_t userIndex, uint32 code) const = 0;
    virtual bool pressed(size_t userIndex, uint32 code) const = 0;
    virtual bool up(size_t userIndex, uint32 code) const = 0;
    virtual Duration pressedDuration(size_t userIndex, uint32 code) const = 0;
    // Throws Error for an index beyond 3.
    virtual XInputController& getState(size_t userIndex) = 0;
};

} // namespace hvn
