#pragma once
// FFT of audio samples: engine holder slot 14.

namespace hvn {

class IHalvernFFT {
public:
    virtual ~IHalvernFFT() = default;
    // Called by CSystem::init; throws EngineError when it cannot start.
    virtual void init() = 0;
};

} // namespace hvn
