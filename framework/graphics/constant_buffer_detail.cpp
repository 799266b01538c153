/*
 * Creates a dynamic constant buffer when it is first needed and fills it from the CPU. Both
 * getBufferPtr() and update() call create() while m_buffer is null, so a failed creation is tried
 * again at the next call.
 */
#include "framework/graphics/constant_buffer_detail.hpp"

#include <algorithm>
#include <cstring>

#include "framework/core/engine/engine.hpp"
#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/graphics_d3d11.hpp"

namespace hvn::detail {

ConstantBufferDetail::ConstantBufferDetail(size_t byteSize, sys::d3d11::Device* device) : m_device(device), m_byteSize(byteSize) {}

void ConstantBufferDetail::create() {
    if (!m_device) {
        auto* graphics = HalvernEngine::instance ? dynamic_cast<CGraphics_D3D11*>(HalvernEngine::instance->getGraphics()) : nullptr;
        if (!graphics || !graphics->getDevice()) return;
        m_device = graphics->getDevice()->getDevice();
    }
    m_context = &m_device->GetImmediateContext();
    sys::d3d11::BufferDesc desc;
    desc.byteWidth = uint32(m_byteSize);  // the low 32 bits
    desc.usage = sys::d3d11::Usage::Dynamic;
    desc.bindFlags = sys::d3d11::BindConstantBuffer;
    desc.cpuAccessFlags = sys::d3d11::CpuAccessWrite;
    m_buffer.reset();
    m_device->CreateBuffer(desc, nullptr, &m_buffer);
}

const std::shared_ptr<sys::d3d11::Buffer>* ConstantBufferDetail::getBufferPtr() {
    if (!m_buffer) create();
    return &m_buffer;
}

bool ConstantBufferDetail::update(const void* data, size_t size) {
    if (!m_buffer) create();
    if (!m_buffer || !data) return false;
    sys::d3d11::MappedSubresource mapped;
    // Discard drops the old contents, so after a shorter write the bytes past it are undefined;
    // send the whole block each time.
    if (sys::d3d11::Failed(m_context->Map(m_buffer, sys::d3d11::MapType::WriteDiscard, &mapped))) return false;
    const size_t capacity = m_buffer->GetDesc().byteWidth;
    // With a 32-byte buffer, 48 bytes copy 32 and return false.
    std::memcpy(mapped.data, data, std::min(size, capacity));
    m_context->Unmap(m_buffer);
    return size <= capacity;
}

} // namespace hvn::detail
