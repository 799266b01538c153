#pragma once
// Console window: engine holder slot 28. Not initialised at start-up.

namespace hvn {

class IHalvernConsole {
public:
    virtual ~IHalvernConsole() = default;
    // Opens the console on demand.
    virtual void open() = 0;
};

} // namespace hvn
