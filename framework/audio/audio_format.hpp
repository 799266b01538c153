#pragma once
#include "framework/core/interfaces/audio_format.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CAudioFormat final : public IHalvernAudioFormat {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CAudioFormat"};
};

} // namespace hvn
