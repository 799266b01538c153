#pragma once
#include "framework/core/interfaces/clipboard.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CClipboard final : public IHalvernClipboard {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CClipboard"};
};

} // namespace hvn
