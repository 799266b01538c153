/*
 * Reads a GPU texture back to the CPU by copying it into a staging texture, mapping that and
 * copying its rows into m_image, with both kept for later captures of the same size.
 */
#include "framework/graphics/d3d11_screen_capture.hpp"

#include <cstring>

namespace hvn {

namespace d3d = sys::d3d11;

bool D3D11ScreenCapture::capture(const std::shared_ptr<d3d::Texture2D>& source, const Point& size) {
    m_request = false;
    if (!source || size.x < 1 || size.y < 1) return false;
    if (size != m_stagingSize || !m_stagingTexture) {
        m_stagingTexture.reset();
        m_stagingSize = {0, 0};
        d3d::Texture2DDesc desc;
        desc.width = uint32(size.x);
        desc.height = uint32(size.y);
        desc.format = d3d::Format::R8G8B8A8_UNorm;
        desc.usage = d3d::Usage::Staging;
        desc.cpuAccessFlags = d3d::CpuAccessRead;
        if (d3d::Failed(m_device->CreateTexture2D(desc, nullptr, &m_stagingTexture))) return false;
        m_stagingSize = size;
        m_image.resize(size);
    }
    m_context->CopyResource(m_stagingTexture, source);
    d3d::MappedSubresource mapped;
    // No do-not-wait flag is passed, so Map blocks until the GPU has finished the copy queued
    // above.
    if (d3d::Failed(m_context->Map(m_stagingTexture, 0, d3d::MapType::Read, 0, &mapped)) || !mapped.data) return false;
    const size_t rowBytes = size_t(size.x) * 4;
    auto* dst = m_image.dataAsUint8();
    const auto* src = static_cast<const uint8*>(mapped.data);
    // Mapped rows may be padded: 100 pixels take 400 bytes, but with a rowPitch of 512 each source
    // row starts 512 bytes after the last.
    if (mapped.rowPitch == rowBytes) {
        std::memcpy(dst, src, rowBytes * size_t(size.y));
    } else {
        for (int32 y = 0; y < size.y; ++y) std::memcpy(dst + size_t(y) * rowBytes, src + size_t(y) * mapped.rowPitch, rowBytes);
    }
    m_context->Unmap(m_stagingTexture, 0);
    return true;
}

} // namespace hvn
