// The cursor over a real main window: frames that never wait for the process thread, and (on an X
// display, where another client moves the pointer) a pointer that leaves the window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "framework/core/api/cursor.hpp"
#include "framework/core/api/window.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/win/process_thread.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/framework/platform/run_command.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/framework/platform/x11_peer.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn {
namespace cursor_window_test {

class CursorWindowTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        cursor().init();
    }

    IHalvernCursor& cursor() { return *m_engine->getCursor(); }
};

TEST_F(CursorWindowTest, FramesWaitForNoProcessThreadCall) {
    window().show(true);
    pump();
    uint64_t waits = ~0ull;
    // The application thread, as in the engine; this one pumps as the process thread.
    test::TestThread application("the application thread's frames", [&] {
        Cursor::ClipToWindow(true); // applied at once: one wait
        cursor().update();
        const uint64_t before = sys::win::GetProcessThreadWaitCount();
        for (int frame = 0; frame < 20; ++frame) cursor().update();
        waits = sys::win::GetProcessThreadWaitCount() - before;
        Cursor::ClipToWindow(false);
    });
    application.joinStepping([this] { pump(); });
    EXPECT_EQ(waits, 0u);
}

class CursorX11Test : public CursorWindowTest {
protected:
    void SetUp() override {
        if (!test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        CursorWindowTest::SetUp();
        const std::string title = "hvn-cursor-test-" + std::to_string(::getpid());
        Window::SetTitle(Unicode::FromUTF8(title));
        window().show(true);
        pump();
        ASSERT_FALSE(test::AwaitVisibleWindow(title, std::chrono::seconds(20), [this] { pump(); }).empty());
        m_xid = test::X11WindowOf(sys::win::GetSDLWindow(window().getHandle()));
        ASSERT_NE(m_xid, 0u);
        ASSERT_TRUE(m_peer.ok());
    }

    // Moves the pointer to the client point and runs frames until the cursor reports it (at most
    // about two seconds).
    Point moveTo(int x, int y) {
        const auto [rootX, rootY] = m_peer.rootOf(m_xid, x, y);
        m_peer.movePointer(rootX, rootY);
        for (int i = 0; i < 200 && Cursor::PosRaw() != Point{x, y}; ++i) {
            pump();
            cursor().update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return Cursor::PosRaw();
    }

    unsigned long m_xid = 0;
    test::X11Peer m_peer;
};

TEST_F(CursorX11Test, APointerThatLeavesTheWindowIsReportedOutsideIt) {
    EXPECT_EQ(moveTo(100, 80), Point(100, 80));
    EXPECT_TRUE(Cursor::OnClientRect());
    // Out through the left edge and back in.
    EXPECT_EQ(moveTo(-40, 80), Point(-40, 80));
    EXPECT_FALSE(Cursor::OnClientRect());
    EXPECT_EQ(moveTo(20, 30), Point(20, 30));
    EXPECT_TRUE(Cursor::OnClientRect());
    // Out through the bottom.
    const Point size = Window::ClientSize();
    EXPECT_EQ(moveTo(20, size.y + 30), Point(20, size.y + 30));
    EXPECT_FALSE(Cursor::OnClientRect());
}

} // namespace cursor_window_test
} // namespace hvn
