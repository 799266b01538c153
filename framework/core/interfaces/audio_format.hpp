#pragma once
// Audio-format registry: engine holder slot 17.

namespace hvn {

class IHalvernAudioFormat {
public:
    virtual ~IHalvernAudioFormat() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
