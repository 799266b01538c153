#pragma once
#include "framework/core/interfaces/license_manager.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CLicenseManager final : public IHalvernLicenseManager {
public:
    void update() override {}

private:
    detail::SubsystemLog m_log{U"CLicenseManager"};
};

} // namespace hvn
