#pragma once
#include "framework/core/interfaces/cursor.hpp"
#include "framework/core/subsystem_log.hpp"
#include "framework/core/types.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CCursor final : public IHalvernCursor {
public:
    void init() override { m_log.initEmpty(); }
    void update() override {}
    void applyStyleImmediately(int32) override {}

private:
    detail::SubsystemLog m_log{U"CCursor"};
};

} // namespace hvn
