// Presenting from the application thread never waits for the process thread.
#include <gtest/gtest.h>

#include <thread>

#include "framework/graphics/d3d11_device.hpp"
#include "framework/graphics/d3d11_swap_chain.hpp"
#include "sys/win/process_thread.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/support/thread_wait.hpp"
#include "tests/sys/d3d11/d3d11_fixture.hpp"

namespace hvn {
namespace present_test {

// Presents twenty frames from a second thread while the starting thread acts as the process
// thread, then checks that the wait count has not grown. The device can be current on only one
// thread at a time, so the starting thread releases it before the worker begins, and the worker
// releases it before it ends.
TEST(PresentTest, SteadyFramesWaitForNoProcessThreadCall) {
    sys::d3d11::test::UseHeadlessGL();
    sys::win::ProcessThread processThread;  // this thread, as in the engine
    const sys::win::HWND window = sys::win::CreateWindow("present", 0, 0, 0, 64, 48);
    ASSERT_NE(window, nullptr) << sys::win::GetLastErrorText();
    {
        // The device and the swap chain live in an inner scope so that they are gone before their
        // window is destroyed.
        D3D11Device device(sys::win::GetSDLWindow(window));
        D3D11SwapChain swapChain(device, window, {64, 48});
        device.getDevice()->ReleaseCurrent();

        // The largest value, so a worker that never reached the subtraction fails the final check.
        uint64_t waits = ~0ull;
        hvn::test::TestThread application("the application thread's frames", [&] {
            EXPECT_TRUE(swapChain.present());  // the first frame may settle what it needs
            const uint64_t before = sys::win::GetProcessThreadWaitCount();
            for (int frame = 0; frame < 20; ++frame) EXPECT_TRUE(swapChain.present());
            waits = sys::win::GetProcessThreadWaitCount() - before;
            device.getDevice()->ReleaseCurrent();
            sys::win::EndThreadState();
        });
        // Messages are pumped during the join, so that a call the first frame makes to this thread
        // can be answered.
        application.joinStepping([&] { processThread.pumpMessages(100); });
        EXPECT_EQ(waits, 0u);
    }
    sys::win::DestroyWindow(window);
}

} // namespace present_test
} // namespace hvn
