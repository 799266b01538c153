#pragma once
// Script host: engine holder slot 1. Started and stopped on the application thread.

namespace hvn {

class IHalvernScript {
public:
    virtual ~IHalvernScript() = default;
    // Creates and configures the script engine; false when it cannot (then Main does not run).
    virtual bool init() = 0;
    // Releases every script module and the engine; runs once, after Main.
    virtual void shutdown() = 0;
};

} // namespace hvn
