#pragma once
// Shaders: engine holder slot 10.

namespace hvn {

class IHalvernShader {
public:
    virtual ~IHalvernShader() = default;
    // Initialised by the graphics subsystem's init (the back end takes the device from it).
    virtual void init() = 0;
};

} // namespace hvn
