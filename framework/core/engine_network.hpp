#pragma once
#include "framework/core/interfaces/network.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CNetwork final : public IHalvernNetwork {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CNetwork"};
};

} // namespace hvn
