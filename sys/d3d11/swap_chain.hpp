#pragma once
// The swap chain of the window: buffer 0 is the window itself (GL's default framebuffer).
#include <memory>

#include "sys/d3d11/objects.hpp"
#include "sys/d3d11/types.hpp"

namespace hvn::sys::d3d11 {

class Device;

struct SwapChainDesc {
    uint32_t width = 0;  // 0: the window's drawable size
    uint32_t height = 0;
    Format format = Format::R8G8B8A8_UNorm;
    uint32_t bufferCount = 2;
};

class SwapChain {
public:
    SwapChain(Device& device, const SwapChainDesc& desc);
    const SwapChainDesc& GetDesc() const { return m_desc; }
    std::shared_ptr<Texture2D> GetBuffer() const { return m_buffer; }
    // Shows the back buffer. syncInterval 0: no wait; 1..4: wait for that many vertical blanks
    // where the driver supports it. kDeviceRemoved when the context was lost; kOccluded, with
    // nothing done, once the device is removed with its display (Device::GetDeviceRemovedReason).
    Result Present(uint32_t syncInterval);
    // Takes the new size (0: the drawable's). Views of the old buffer must be released first;
    // kInvalidArg when they are not.
    Result ResizeBuffers(uint32_t width, uint32_t height);

private:
    Device& m_device;
    SwapChainDesc m_desc;
    std::shared_ptr<Texture2D> m_buffer;
    int m_swapInterval = -1;
};

} // namespace hvn::sys::d3d11
