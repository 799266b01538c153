#pragma once
#include "framework/core/interfaces/codec.hpp"
#include "framework/core/subsystem_log.hpp"

namespace hvn {

// Back-end not built yet: constructed, initialised and stepped, it does nothing.
class CCodec final : public IHalvernCodec {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CCodec"};
};

} // namespace hvn
