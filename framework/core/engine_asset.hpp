#pragma once
#include "framework/core/interfaces/asset.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CAsset final : public IHalvernAsset {
public:
    void init() override { m_log.initEmpty(); }
    void update() override {}

private:
    detail::SubsystemLog m_log{U"CAsset"};
};

} // namespace hvn
