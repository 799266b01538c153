#pragma once
#include "framework/core/interfaces/sound_font.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CSoundFont final : public IHalvernSoundFont {
private:
    detail::SubsystemLog m_log{U"CSoundFont"};
};

} // namespace hvn
