#pragma once
#include "framework/core/interfaces/sdf_font.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CSDFFont final : public IHalvernSDFFont {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CSDFFont"};
};

} // namespace hvn
