#pragma once
#include "framework/core/interfaces/script.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: the script engine always starts and holds no modules.
class CScript final : public IHalvernScript {
public:
    bool init() override {
        m_log.initEmpty();
        return true;
    }
    void shutdown() override {}

private:
    detail::SubsystemLog m_log{U"CScript"};
};

} // namespace hvn
