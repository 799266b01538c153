#pragma once
// An engine with the graphics subsystems only, on a stub window and SDL's offscreen driver, for
// benchmarks that draw through the 2D renderer.
#include <cstdlib>
#include <ctime>

#include "framework/core/engine/engine.hpp"
#include "framework/graphics/graphics_d3d11.hpp"
#include "framework/graphics/renderer2d_d3d11.hpp"
#include "framework/graphics/shader_d3d11.hpp"
#include "framework/graphics/texture_d3d11.hpp"
#include "framework/media/image_format.hpp"
#include "tests/framework/graphics/native_stub_window.hpp"

namespace bench {

inline constexpr hvn::Point kScene{640, 480};

inline hvn::HalvernEngine::Factories GraphicsFactories() {
    using namespace hvn;
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    HalvernEngine::Factories f;
    f.createImageFormat = []() -> IHalvernImageFormat* { return new CImageFormat; };
    f.createWindow = []() -> IHalvernWindow* { return new test::NativeStubWindow(kScene); };
    f.createGraphics = []() -> IHalvernGraphics* { return new CGraphics_D3D11; };
    f.createShader = []() -> IHalvernShader* { return new CShader_D3D11; };
    f.createTexture = []() -> IHalvernTexture* { return new CTexture_D3D11; };
    f.createRenderer2D = []() -> IHalvernRenderer2D* { return new CRenderer2D_D3D11; };
    return f;
}

inline double CpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline double ThreadCpuSeconds() { return CpuSeconds(CLOCK_THREAD_CPUTIME_ID); }

// Every thread's, the driver's own threads too.
inline double ProcessCpuSeconds() { return CpuSeconds(CLOCK_PROCESS_CPUTIME_ID); }

}  // namespace bench
