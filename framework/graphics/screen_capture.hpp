#pragma once
#include "framework/core/interfaces/screen_capture.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CScreenCapture final : public IHalvernScreenCapture {
public:
    void init() override { m_log.initEmpty(); }
    void update() override {}

private:
    detail::SubsystemLog m_log{U"CScreenCapture"};
};

} // namespace hvn
