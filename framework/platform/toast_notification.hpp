#pragma once
#include "framework/core/interfaces/toast_notification.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CToastNotification final : public IHalvernToastNotification {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CToastNotification"};
};

} // namespace hvn
