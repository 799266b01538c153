#pragma once
#include "framework/core/interfaces/font.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CFont final : public IHalvernFont {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CFont"};
};

} // namespace hvn
