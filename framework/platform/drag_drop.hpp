#pragma once
#include "framework/core/interfaces/drag_drop.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CDragDrop final : public IHalvernDragDrop {
public:
    void init() override { m_log.initEmpty(); }
    void update() override {}

private:
    detail::SubsystemLog m_log{U"CDragDrop"};
};

} // namespace hvn
