#pragma once
// Textures: engine holder slot 9.

namespace hvn {

class IHalvernTexture {
public:
    virtual ~IHalvernTexture() = default;
    // Initialised by the graphics subsystem's init.
    virtual void init() = 0;
};

} // namespace hvn
