#pragma once
// The GPU side of screen capture: right after a present, copies the finished single-sample scene
// through a CPU-readable staging texture into an image. Application thread.
#include <memory>

#include "framework/core/values/vector2d.hpp"
#include "framework/media/image.hpp"
#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"

namespace hvn {

class D3D11ScreenCapture {
public:
    D3D11ScreenCapture(sys::d3d11::Device* device, sys::d3d11::DeviceContext* context) : m_device(device), m_context(context) {}

    bool isRequested() const noexcept { return m_request; }
    void request() noexcept { m_request = true; }
    // Clears the request and reads the source (size pixels, RGBA8) into the image. False when the
    // staging texture cannot be made (the image unchanged) or the map fails.
    bool capture(const std::shared_ptr<sys::d3d11::Texture2D>& source, const Point& size);
    const Image& getImage() const noexcept { return m_image; }

private:
    sys::d3d11::Device* m_device;
    sys::d3d11::DeviceContext* m_context;
    Image m_image;
    std::shared_ptr<sys::d3d11::Texture2D> m_stagingTexture;
    Point m_stagingSize{0, 0};
    bool m_request = false;
};

} // namespace hvn
