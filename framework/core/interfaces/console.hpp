#pragma once
// Console window: engine holder slot 28. Not initialised at start-up.

namespace hvn {

class IHalvernConsole {
public:
    virtual ~IHalvernConsole() = default;
    // Opens the console on demand; nothing when it is open.
    virtual void open() = 0;
    // Closes it; nothing when it is not open.
    virtual void close() = 0;
};

} // namespace hvn
