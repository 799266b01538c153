#pragma once
// System subsystem: engine holder slot 34. Initialises the other subsystems and runs the frame
// step behind System::Update.
#include "framework/core/base/types.hpp"

namespace hvn {

struct SceneTime {
    // Sum of the clamped deltas, in seconds.
    double time = 0.0;
    // The last frame's clamped delta, in seconds.
    double deltaTime = 0.0;
    // The clamp, in seconds.
    double maxDeltaTime = 0.1;
};

class IHalvernSystem {
public:
    virtual ~IHalvernSystem() = default;
    // Initialises every subsystem in the fixed order; throws EngineError from the first that
    // cannot start.
    virtual void init() = 0;
    // Lets the next update run again after it returned false.
    virtual void armUpdate() = 0;
    // The frame step; false asks the application to leave its loop. Application thread.
    virtual bool update() = 0;
    virtual void setTerminationTriggers(uint32 userActions) = 0;
    virtual uint32 getTerminationTriggers() const = 0;
    // The user actions taken by the last step that got that far.
    virtual uint32 getUserActions() const = 0;
    // Any thread: ORs the bits into the pending user actions.
    virtual void reportUserActions(uint32 userActions) = 0;
    // Any thread: the user actions reported since the last step took them.
    virtual uint32 getPendingUserActions() const = 0;
    virtual uint64 getSystemFrameCount() const = 0;
    virtual int32 getUserFrameCount() const = 0;
    virtual void setUserFrameCount(int32 count) = 0;
    // The scene clock; the Scene functions read it and may change maxDeltaTime.
    virtual SceneTime& getSceneTime() = 0;
    // Process thread: a device was added or removed; the next complete step tells the pads.
    virtual void onDeviceChange() = 0;
};

} // namespace hvn
