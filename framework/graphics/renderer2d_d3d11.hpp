#pragma once
#include "framework/core/subsystem_log.hpp"
#include "framework/graphics/renderer2d_recording.hpp"

namespace hvn {

// Back-end not built yet: records the primitives it is given (see RecordingRenderer2D), draws nothing.
class CRenderer2D_D3D11 final : public RecordingRenderer2D {
public:
    void init() override { m_log.initEmpty(); }

private:
    detail::SubsystemLog m_log{U"CRenderer2D_D3D11"};
};

} // namespace hvn
