#pragma once
#include "framework/core/interfaces/fft.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CFFT final : public IHalvernFFT {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CFFT"};
};

} // namespace hvn
