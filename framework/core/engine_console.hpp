#pragma once
#include "framework/core/interfaces/console.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CConsole final : public IHalvernConsole {
public:
    void open() override {}

private:
    detail::SubsystemLog m_log{U"CConsole"};
};

} // namespace hvn
