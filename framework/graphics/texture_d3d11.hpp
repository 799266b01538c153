#pragma once
#include "framework/core/interfaces/texture.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CTexture_D3D11 final : public IHalvernTexture {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CTexture_D3D11"};
};

} // namespace hvn
