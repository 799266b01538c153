#pragma once
// Text-to-speech: engine holder slot 21.

namespace hvn {

class IHalvernTextToSpeech {
public:
    virtual ~IHalvernTextToSpeech() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
