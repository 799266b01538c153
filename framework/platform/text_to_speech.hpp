#pragma once
#include "framework/core/interfaces/text_to_speech.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CTextToSpeech final : public IHalvernTextToSpeech {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CTextToSpeech"};
};

} // namespace hvn
