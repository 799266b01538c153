#pragma once
#include "framework/core/interfaces/audio.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CAudio_Null final : public IHalvernAudio {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CAudio_Null"};
};

} // namespace hvn
