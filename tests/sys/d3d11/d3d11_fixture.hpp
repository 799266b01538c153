/*
 * Gives a test a hidden window, a device on it and the means to make render targets and read them
 * back as RGBA bytes. SetUp puts the environment in place, then opens the window, then creates the
 * device from it; TearDown goes the other way. Pixels travel from a texture through a staging copy
 * into a packed vector, which At indexes and Near compares.
 */
#pragma once
// A hidden window with a device on it, and small helpers to read pixels back.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "sys/d3d11/context.hpp"
#include "sys/d3d11/device.hpp"
#include "sys/d3d11/headless_window.hpp"

namespace hvn::sys::d3d11::test {

using Rgba = std::array<uint8_t, 4>;

// All pixels of a texture (any kind, the back buffer included), row 0 first.
inline std::vector<Rgba> ReadBack(Device& device, const std::shared_ptr<Texture2D>& texture) {
    DeviceContext& context = device.GetImmediateContext();
    Texture2DDesc desc;
    desc.width = texture->GetDesc().width;
    desc.height = texture->GetDesc().height;
    desc.usage = Usage::Staging;
    desc.cpuAccessFlags = CpuAccessRead;
    std::shared_ptr<Texture2D> staging;
    // EXPECT_EQ and not ASSERT_EQ, because the latter returns without a value and so compiles only
    // in a function returning void.
    EXPECT_EQ(device.CreateTexture2D(desc, nullptr, &staging), kOk);
    // A copy needs the same sample count on both sides and the staging texture has one sample, so
    // a multisampled texture is first resolved into a default-usage texture of the same size.
    if (texture->GetDesc().sampleCount > 1) {
        Texture2DDesc single = desc;
        single.usage = Usage::Default;
        single.cpuAccessFlags = 0;
        single.bindFlags = BindRenderTarget;
        std::shared_ptr<Texture2D> resolved;
        EXPECT_EQ(device.CreateTexture2D(single, nullptr, &resolved), kOk);
        context.ResolveSubresource(resolved, texture);
        context.CopyResource(staging, resolved);
    } else {
        context.CopyResource(staging, texture);
    }
    MappedSubresource mapped;
    EXPECT_EQ(context.Map(staging, MapType::Read, &mapped), kOk);
    std::vector<Rgba> pixels(size_t(desc.width) * desc.height);
    for (uint32_t y = 0; y < desc.height; ++y) {
        // Rows are found by the mapping's rowPitch, which may exceed width * 4. The result has no
        // such padding: pixel (x, y) is at y * width + x.
        const auto* row = static_cast<const uint8_t*>(mapped.data) + size_t(y) * mapped.rowPitch;
        for (uint32_t x = 0; x < desc.width; ++x)
            pixels[size_t(y) * desc.width + x] = {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    }
    context.Unmap(staging);
    return pixels;
}

// Headless and strict unless the caller chose otherwise.
inline void UseHeadlessGL() {
    // The last argument, 0, keeps a value that is already set. SDL and Mesa read these variables
    // as they start up, so the call has to come before the first window.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 0);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "330", 0);
    setenv("LP_NATIVE_VECTOR_WIDTH", "128", 0);
}

class D3D11Fixture : public ::testing::Test {
protected:
    static constexpr int kWindowWidth = 64;
    static constexpr int kWindowHeight = 48;

    void SetUp() override {
        UseHeadlessGL();
        m_window = std::make_unique<HeadlessWindow>(kWindowWidth, kWindowHeight);
        // A fatal failure here skips the test's body, so tests may use device() unchecked.
        // TearDown runs even then, and resetting an empty pointer does nothing.
        ASSERT_NE(m_window->get(), nullptr) << m_window->error();
        std::string error;
        ASSERT_EQ(Device::Create(m_window->get(), m_device, &error), kOk) << error;
    }
    void TearDown() override {
        // The device was created from the window's handle, so it goes first. The members' order
        // gives the same sequence should the fixture be destroyed without TearDown.
        m_device.reset();
        m_window.reset();
    }

    Device& device() { return *m_device; }
    DeviceContext& context() { return m_device->GetImmediateContext(); }

    std::shared_ptr<Texture2D> makeTarget(uint32_t width, uint32_t height, uint32_t samples = 1) {
        Texture2DDesc desc;
        desc.width = width;
        desc.height = height;
        desc.sampleCount = samples;
        // Bound both ways, so the same texture can be cleared through a view and also serve as a
        // shader's input.
        desc.bindFlags = BindRenderTarget | BindShaderResource;
        std::shared_ptr<Texture2D> texture;
        EXPECT_EQ(device().CreateTexture2D(desc, nullptr, &texture), kOk) << device().GetLastMessage();
        return texture;
    }

    std::shared_ptr<RenderTargetView> viewOf(const std::shared_ptr<Texture2D>& texture) {
        std::shared_ptr<RenderTargetView> view;
        EXPECT_EQ(device().CreateRenderTargetView(texture, &view), kOk) << device().GetLastMessage();
        return view;
    }

    std::vector<Rgba> readBack(const std::shared_ptr<Texture2D>& texture) { return ReadBack(device(), texture); }

    // `width` has to be that of the texture the pixels came from: in a 4 x 4 texture, (3, 3) is
    // element 15.
    static Rgba At(const std::vector<Rgba>& pixels, uint32_t width, uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; }

private:
    std::unique_ptr<HeadlessWindow> m_window;
    std::unique_ptr<Device> m_device;
};

// Channel-wise comparison with a tolerance of a few steps (software rasterisers round differently).
inline ::testing::AssertionResult Near(const Rgba& actual, const Rgba& expected, int tolerance = 2) {
    for (int i = 0; i < 4; ++i) {
        // The bound itself still passes: with a tolerance of 2, an expected 128 takes 126 to 130.
        // The channels are widened to int so that the difference can be negative. The first
        // channel out of range ends the comparison, and the message shows all four.
        if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) {
            return ::testing::AssertionFailure() << "got (" << int(actual[0]) << ", " << int(actual[1]) << ", " << int(actual[2]) << ", "
                                                 << int(actual[3]) << "), expected (" << int(expected[0]) << ", " << int(expected[1])
                                                 << ", " << int(expected[2]) << ", " << int(expected[3]) << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace hvn::sys::d3d11::test
