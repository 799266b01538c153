#pragma once
#include "framework/core/interfaces/keyboard.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CKeyboard final : public IHalvernKeyboard {
public:
    void init() override { m_log.initEmpty(); }
    void update() override {}

private:
    detail::SubsystemLog m_log{U"CKeyboard"};
};

} // namespace hvn
