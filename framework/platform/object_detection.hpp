#pragma once
#include "framework/core/interfaces/object_detection.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CObjectDetection final : public IHalvernObjectDetection {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CObjectDetection"};
};

} // namespace hvn
