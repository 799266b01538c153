#pragma once
#include "framework/core/interfaces/shader.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CShader_D3D11 final : public IHalvernShader {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CShader_D3D11"};
};

} // namespace hvn
