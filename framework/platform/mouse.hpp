#pragma once
#include "framework/core/interfaces/mouse.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CMouse final : public IHalvernMouse {
public:
    void init() override { m_log.initEmpty(); }
    void update() override {}

private:
    detail::SubsystemLog m_log{U"CMouse"};
};

} // namespace hvn
