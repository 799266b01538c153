#pragma once
// Codecs: engine holder slot 18.

namespace hvn {

class IHalvernCodec {
public:
    virtual ~IHalvernCodec() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
