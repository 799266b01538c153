// The device, swap chain and scene render target on a hidden window, read back pixel by pixel.
#include <gtest/gtest.h>

#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/d3d11_render_target.hpp"
#include "framework/graphics/d3d11_swap_chain.hpp"
#include "framework/graphics/render_state_cache.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/framework/core/log_capture.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn {
namespace scene_target_test {

using sys::d3d11::test::Near;
using sys::d3d11::test::ReadBack;
using sys::d3d11::test::Rgba;

constexpr Point kWindowSize{64, 48};

class SceneTarget : public ::testing::Test {
protected:
    void SetUp() override {
        sys::d3d11::test::UseHeadlessGL();
        m_window = sys::win::CreateWindow("scene", 0, 0, 0, kWindowSize.x, kWindowSize.y);
        // A fatal failure ends SetUp() here. GoogleTest then skips the test body but still runs
        // TearDown(), where the unique_ptrs are empty and reset() does nothing.
        ASSERT_NE(m_window, nullptr) << sys::win::GetLastErrorText();
        m_device = std::make_unique<D3D11Device>(sys::win::GetSDLWindow(m_window));
        m_swapChain = std::make_unique<D3D11SwapChain>(*m_device, m_window, kWindowSize);
        m_target = std::make_unique<D3D11RenderTarget>(*m_device, *m_swapChain);
    }
    void TearDown() override {
        // Reverse order of creation: the target was built on the device and swap chain, the swap
        // chain on the device, and the device on the window, so each goes before what it was built
        // on.
        m_target.reset();
        m_swapChain.reset();
        m_device.reset();
        sys::win::DestroyWindow(m_window);
    }

    // Reads the whole texture back, with the top left pixel at index 0. Back-buffer reads pass
    // opaque so that they compare equal to a colour with alpha 255; scene and capture textures are
    // compared with the alpha they hold.
    std::vector<Rgba> pixels(const std::shared_ptr<sys::d3d11::Texture2D>& texture, bool opaque = false) {
        auto out = ReadBack(*m_device->getDevice(), texture);
        if (opaque) {
            for (Rgba& p : out) p[3] = 255;  // the window may have no alpha channel
        }
        return out;
    }
    // Rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128 and 0.25 gives 63.75 + 0.5, cut to
    // 64. Channels must lie in 0 to 1, since converting an out-of-range value to uint8 is
    // undefined.
    static Rgba Bytes(const ColorF& c) { return {uint8(c.r * 255 + 0.5), uint8(c.g * 255 + 0.5), uint8(c.b * 255 + 0.5), uint8(c.a * 255 + 0.5)}; }

    sys::win::HWND m_window = nullptr;
    std::unique_ptr<D3D11Device> m_device;
    std::unique_ptr<D3D11SwapChain> m_swapChain;
    std::unique_ptr<D3D11RenderTarget> m_target;
};

TEST_F(SceneTarget, SoftwareDriverStandsWhereWarpStands) {
    const auto& adapter = m_device->getDevice()->GetAdapterDesc();
    // The expectation follows the driver found at run time, so the test holds both on a machine
    // with a GPU and on one with software rendering only.
    if (adapter.software) {
        EXPECT_TRUE(m_device->getAdapters().empty());
        EXPECT_EQ(m_device->getDriverType(), D3DDriverType::WARP);
    } else {
        EXPECT_EQ(m_device->getDriverType(), D3DDriverType::Hardware);
    }
    EXPECT_EQ(m_target->getBackBufferSize(), kWindowSize);
    // No scene size has been set yet, so the scene starts at the size of the window.
    EXPECT_EQ(m_target->getSceneSize(), kWindowSize);
}

TEST_F(SceneTarget, AFrameOfTheSameSizeResolvesStraightOntoTheBackBuffer) {
    m_target->setBackgroundColor(ColorF(0.0, 1.0, 0.0, 1.0));
    m_target->clear(false);
    m_target->resolve();
    for (const Rgba& p : pixels(m_target->getBackBufferTexture(), true)) ASSERT_TRUE(Near(p, {0, 255, 0, 255}));
    EXPECT_EQ(m_target->getResolvedScene().texture, nullptr);  // no copy made for a plain frame
    EXPECT_TRUE(m_swapChain->present());
}

TEST_F(SceneTarget, SkipClearKeepsTheSceneForOneFrame) {
    m_target->setBackgroundColor(ColorF(1.0, 0.0, 0.0, 1.0));
    m_target->clear(false);
    m_target->setBackgroundColor(ColorF(0.0, 0.0, 1.0, 1.0));
    // The flag lasts for one clear(): the next call leaves the red pixels although the background
    // is already blue, and resets the flag. The call after that paints blue.
    m_target->setSkipClear(true);
    m_target->clear(false);
    EXPECT_TRUE(Near(pixels(m_target->getScene().texture)[0], {255, 0, 0, 255}));
    EXPECT_FALSE(m_target->getSkipClear());
    m_target->clear(false);
    EXPECT_TRUE(Near(pixels(m_target->getScene().texture)[0], {0, 0, 255, 255}));
}

TEST_F(SceneTarget, AnotherSceneSizeIsLetterboxedThroughTheFullscreenDraw) {
    std::vector<bool> draws;
    // The drawer only notes its argument and draws nothing, so the pixels checked below come from
    // the target itself.
    m_target->setFullscreenDrawer([&](bool multisampled) { draws.push_back(multisampled); });
    m_target->setLetterboxColor(ColorF(0.5, 0.25, 0.75, 1.0));
    // A square scene cannot fill 64 x 48 with its proportions kept. At most it grows by 1.5 to 48
    // x 48, which leaves 8 pixels on either side, so the top left pixel lies in the bars.
    m_target->resizeScene({32, 32});
    EXPECT_EQ(m_target->getSceneSize(), Point(32, 32));
    m_target->clear(false);
    const Rgba letterbox0 = Bytes(m_target->getLetterboxColor());
    // The bars have their colour before resolve() runs; the same check after it shows that the
    // colour is still there.
    EXPECT_TRUE(Near(pixels(m_target->getBackBufferTexture(), true)[0], letterbox0)) << "after clear";
    m_target->resolve();
    // Before setFilter(false) the drawer is given the single-sampled copy, hence false. That copy
    // has the size of the scene, not of the window.
    ASSERT_EQ(draws, std::vector<bool>{false});
    EXPECT_EQ(m_target->getResolvedScene().size, Point(32, 32));
    const Rgba letterbox = Bytes(m_target->getLetterboxColor());
    EXPECT_TRUE(Near(pixels(m_target->getBackBufferTexture(), true)[0], letterbox));

    m_target->setFilter(false);  // straight from the multisampled scene, no copy
    m_target->resolve();
    EXPECT_EQ(draws, (std::vector<bool>{false, true}));
}

TEST_F(SceneTarget, ResizingKeepsAnUnchangedSceneAndCapturesTheScene) {
    m_target->setBackgroundColor(ColorF(0.0, 0.0, 1.0, 1.0));
    m_target->clear(true);
    const auto capture = m_target->getCaptureSource();  // same sizes: the copy is made for it
    EXPECT_EQ(capture.size, kWindowSize);
    ASSERT_NE(capture.texture, nullptr);
    EXPECT_TRUE(Near(pixels(capture.texture)[0], {0, 0, 255, 255}));

    // Holding this pointer keeps the texture alive, so a newly made one could not reuse its
    // address and pass for it in the comparisons below.
    const auto scene = m_target->getScene().texture;
    // Only the back buffer changes size here. The scene size passed is the current one, so the
    // scene texture must be the same object afterwards.
    m_target->resizeBuffers({80, 60}, kWindowSize);
    EXPECT_EQ(m_target->getBackBufferSize(), Point(80, 60));
    EXPECT_EQ(m_target->getScene().texture, scene);
    m_target->resizeScene(kWindowSize);
    EXPECT_EQ(m_target->getScene().texture, scene);
}

TEST(D3D11Names, VendorsLevelsAndGLVersions) {
    EXPECT_EQ(VendorFromName("NVIDIA Corporation"), D3D11Vendor::NVIDIA);
    EXPECT_EQ(VendorFromName("ATI Technologies Inc."), D3D11Vendor::AMD);
    EXPECT_EQ(VendorFromName("Intel"), D3D11Vendor::Intel);
    // Mesa names a driver stack and not a GPU maker, so it maps to no vendor.
    EXPECT_EQ(VendorFromName("Mesa"), D3D11Vendor::Unknown);
    EXPECT_EQ(FeatureLevelName(D3DFeatureLevel::Level_11_0), StringView(U"D3D_FEATURE_LEVEL_11_0"));
    // A value outside the named levels gets a fallback text instead of an empty one.
    EXPECT_EQ(FeatureLevelName(D3DFeatureLevel(0x1234)), StringView(U"Unknown"));
    EXPECT_EQ(FeatureLevelFromGL(3, 3), D3DFeatureLevel::Level_10_0);
    // GL 4.1 and 4.5 share the major number yet give different levels, so the minor number counts
    // too.
    EXPECT_EQ(FeatureLevelFromGL(4, 1), D3DFeatureLevel::Level_10_1);
    EXPECT_EQ(FeatureLevelFromGL(4, 5), D3DFeatureLevel::Level_11_0);
}

} // namespace scene_target_test
} // namespace hvn
