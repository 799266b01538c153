#pragma once
#include "framework/core/interfaces/gamepad.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CGamepad final : public IHalvernGamepad {
public:
    void init() override { m_log.initEmpty(); }
    void update(bool) override {}

private:
    detail::SubsystemLog m_log{U"CGamepad"};
};

} // namespace hvn
