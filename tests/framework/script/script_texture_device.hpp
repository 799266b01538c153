#pragma once
// A hidden window with a device for the texture subsystem of a script test's engine, so scripts
// reach real textures. It must outlive the engine whose textures it holds.
#include <memory>
#include <string>

#include "framework/core/engine/engine.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "sys/d3d11/device.hpp"
#include "sys/d3d11/headless_window.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn::test {

class ScriptTextureDevice {
public:
    ScriptTextureDevice() {
        sys::d3d11::test::UseHeadlessGL();
        m_window = std::make_unique<sys::d3d11::HeadlessWindow>(64, 48);
        if (!m_window->get()) {
            m_error = m_window->error();
            return;
        }
        sys::d3d11::Device::Create(m_window->get(), m_device, &m_error);
    }

    bool ready() const { return m_device != nullptr; }
    const std::string& error() const { return m_error; }

    // Initialises the engine's texture subsystem on this device.
    void initTextures(HalvernEngine& engine) {
        static_cast<CTexture_D3D11&>(*engine.getTexture()).init(m_device.get(), &m_device->GetImmediateContext());
    }

private:
    std::unique_ptr<sys::d3d11::HeadlessWindow> m_window;
    std::unique_ptr<sys::d3d11::Device> m_device;
    std::string m_error;
};

} // namespace hvn::test
