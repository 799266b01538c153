#pragma once
// The device buffer behind a constant buffer of the renderer or of a pixel shader: dynamic,
// written whole with discard, made on first use from the graphics subsystem's device.
// ConstantBufferBase (constant_buffer_base.hpp) shares one between its copies.
#include <memory>

#include "framework/core/base/types.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

namespace hvn::detail {

class ConstantBufferDetail {
public:
    // byteSize: a multiple of 16 (the device refuses others). device: null takes the graphics
    // subsystem's (the engine's, when it runs CGraphics_D3D11).
    explicit ConstantBufferDetail(size_t byteSize, sys::d3d11::Device* device = nullptr);

    // The buffer for binding, made first when there is none; points at null when it cannot be.
    const std::shared_ptr<sys::d3d11::Buffer>* getBufferPtr();
    // Writes size bytes at the start. Never copies more than the buffer holds: a larger size
    // copies what fits and returns false. False also when there is no buffer or the map fails.
    bool update(const void* data, size_t size);
    size_t byteSize() const { return m_byteSize; }
    bool isCreated() const { return m_buffer != nullptr; }

private:
    void create();

    sys::d3d11::Device* m_device;
    sys::d3d11::DeviceContext* m_context = nullptr;
    size_t m_byteSize;
    std::shared_ptr<sys::d3d11::Buffer> m_buffer;
};

} // namespace hvn::detail
