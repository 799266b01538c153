#pragma once
// The shader-side constant buffer: a device buffer of a byte size fixed at construction, made on
// its first use and shared by every copy; the last copy releases it.
#include <memory>

#include "framework/graphics/constant_buffer_detail.hpp"

namespace hvn::detail {

class ConstantBufferBase {
public:
    using ConstantBufferDetail = hvn::detail::ConstantBufferDetail;

    // No buffer: updates fail, binding binds none.
    ConstantBufferBase() = default;
    // device: null takes the graphics subsystem's.
    explicit ConstantBufferBase(size_t byteSize, sys::d3d11::Device* device = nullptr)
        : m_detail(std::make_shared<ConstantBufferDetail>(byteSize, device)) {}

    // Makes the buffer when there is none, then writes the bytes with discard; false when it
    // cannot be made or mapped (the previous contents stay in force).
    bool update(const void* data, size_t size) const { return m_detail && m_detail->update(data, size); }
    // For binding: the buffer, made first when there is none; null without one.
    const std::shared_ptr<sys::d3d11::Buffer>* getBufferPtr() const { return m_detail ? m_detail->getBufferPtr() : nullptr; }
    // Whether the device buffer exists yet.
    bool isCreated() const { return m_detail && m_detail->isCreated(); }
    size_t byteSize() const { return m_detail ? m_detail->byteSize() : 0; }

private:
    std::shared_ptr<ConstantBufferDetail> m_detail;
};

} // namespace hvn::detail
