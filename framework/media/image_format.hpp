#pragma once
#include "framework/core/interfaces/image_format.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CImageFormat final : public IHalvernImageFormat {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CImageFormat"};
};

} // namespace hvn
