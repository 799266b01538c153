#pragma once
#include "framework/core/interfaces/text_input.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CTextInput final : public IHalvernTextInput {
public:
    void init() override { m_log.initEmpty(); }
    void update() override {}

private:
    detail::SubsystemLog m_log{U"CTextInput"};
};

} // namespace hvn
