#pragma once
#include "framework/core/interfaces/gui.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CGUI final : public IHalvernGUI {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CGUI"};
};

} // namespace hvn
