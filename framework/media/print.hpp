#pragma once
#include "framework/core/interfaces/print.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CPrint final : public IHalvernPrint {
public:
    void init() override { m_log.initEmpty(); }
    void draw() override {}

private:
    detail::SubsystemLog m_log{U"CPrint"};
};

} // namespace hvn
