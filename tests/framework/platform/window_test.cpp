// The main window on a real native window: creation, sizes, styles, full screen and what the
// window procedure makes of messages.
#include "framework/platform/window.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "framework/core/api/scene.hpp"
#include "framework/core/api/system.hpp"
#include "framework/core/api/window.hpp"
#include "framework/core/base/error.hpp"
#include "sys/win/keymap.hpp"
#include "sys/win/messages.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn {
namespace window_test {

namespace win = sys::win;
using test::WindowTest;

TEST_F(WindowTest, OpensHiddenCentredOnThePrimaryWorkArea) {
    const WindowState state = window().getState();
    EXPECT_EQ(state.clientSize, Point(800, 600));
    EXPECT_EQ(state.minimumSize, Point(240, 180));
    EXPECT_EQ(state.style, WindowStyle::Fixed);
    EXPECT_FALSE(state.fullscreen);
    EXPECT_EQ(window().getTitle(), U"Halvern App");
    EXPECT_FALSE(win::IsWindowVisible(window().getHandle()));

    const Rect work = PrimaryMonitor().workArea;
    const Rect bounds = state.bounds;
    // Centring uses the outer bounds, frame included. With a 1280 x 720 work area at the origin
    // and an 816 x 640 window, x is 232 and y is 40. The lower limit of 0 keeps the top left
    // corner on screen when the window is larger than the area.
    EXPECT_EQ(bounds.x, std::max(0, work.x + (work.w - bounds.w) / 2));
    EXPECT_EQ(bounds.y, std::max(0, work.y + (work.h - bounds.h) / 2));

    window().show(true);
    EXPECT_TRUE(win::IsWindowVisible(window().getHandle()));
    window().show(false);
    EXPECT_FALSE(win::IsWindowVisible(window().getHandle()));
}

TEST_F(WindowTest, ResizeReportsTheClientSizeAndTheNextUpdateResizesTheBuffers) {
    EXPECT_TRUE(Window::Resize(1024, 640));
    // The size report arrived before the call returned; the buffers follow at the next update.
    EXPECT_EQ(Window::ClientSize(), Point(1024, 640));
    EXPECT_EQ(Scene::Size(), Point(1024, 640));
    // The client area has its new size already, but the buffers keep the old one until update
    // runs.
    EXPECT_EQ(graphics().getBackBufferSize(), Point(800, 600));
    window().update();
    EXPECT_EQ(graphics().getBackBufferSize(), Point(1024, 640));
    EXPECT_EQ(Scene::Size(), Point(1024, 640)); // AspectFit keeps the scene

    // KeepSceneSize leaves the scene; under ResizeFill the buffers take the scene along.
    EXPECT_TRUE(Window::Resize(Point(640, 480), WindowResizeOption::KeepSceneSize, false));
    EXPECT_EQ(Scene::Size(), Point(1024, 640));
    Scene::SetScaleMode(ScaleMode::ResizeFill);
    window().update();
    EXPECT_EQ(graphics().getBackBufferSize(), Point(640, 480));
    EXPECT_EQ(Scene::Size(), Point(640, 480));
}

TEST_F(WindowTest, ResizeBelowTheMinimumGivesTheMinimum) {
    // 100 x 100 lies within the accepted range of 1 to 8192, so it does not throw; the window's
    // minimum of 240 x 180 is applied instead.
    EXPECT_TRUE(Window::Resize(100, 100));
    EXPECT_EQ(Window::ClientSize(), Point(240, 180));
    EXPECT_EQ(Scene::Size(), Point(100, 100)); // the scene takes the size asked for
}

TEST_F(WindowTest, ResizeToTheBackBufferSizeOnlySetsTheScene) {
    // The scene is moved away from 800 x 600 first, so that the later resize has a visible effect
    // on it.
    Scene::Resize(320, 240);
    const Rect before = window().getWindowBounds();
    Window::SetPos(10, 20);
    EXPECT_TRUE(Window::Resize(800, 600)); // centring would move it, were anything done
    EXPECT_EQ(Scene::Size(), Point(800, 600));
    EXPECT_EQ(window().getWindowBounds().pos(), Point(10, 20));
    // Makes sure the centred start was not already at (10, 20); otherwise the position check above
    // could not tell a recentred window from an untouched one.
    EXPECT_NE(before.pos(), Point(10, 20));
}

TEST_F(WindowTest, SizesOutsideTheRangeThrowAndChangeNothing) {
    // Each pair breaks one limit on one axis while the other stays valid, so neither width nor
    // height can go unchecked.
    const Point bad[] = {{0, 600}, {8193, 600}, {-1, 600}, {600, 0}, {600, 8193}};
    for (const Point size : bad) {
        SCOPED_TRACE(testing::Message() << size.x << " x " << size.y);
        try {
            Window::Resize(size);
            ADD_FAILURE() << "Window::Resize accepted it";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), U"Window::Resize(): width and height must be in the range [1, 8192]");
        }
        try {
            Scene::Resize(size);
            ADD_FAILURE() << "Scene::Resize accepted it";
        } catch (const Error& error) {
            EXPECT_EQ(error.message(), U"Scene::Resize(): width and height must be in the range [1, 8192]");
        }
    }
    EXPECT_EQ(Window::ClientSize(), Point(800, 600));
    EXPECT_EQ(Scene::Size(), Point(800, 600));
    // Both ends of the range are accepted, here in a single call.
    Scene::Resize(8192, 1);
    EXPECT_EQ(Scene::Size(), Point(8192, 1));
}

TEST_F(WindowTest, StylesChangeTheNativeStyle) {
    // The window opens as Fixed, so starting with Sizable and ending with Fixed makes each
    // SetStyle a real change.
    const struct {
        WindowStyle style;
        uint32 bits;
    } cases[] = {
        {WindowStyle::Sizable, 0x00CF0000},
        {WindowStyle::Frameless, 0x90020000},
        {WindowStyle::Fixed, 0x00CA0000},
    };
    for (const auto& c : cases) {
        Window::SetStyle(c.style);
        EXPECT_EQ(Window::GetStyle(), c.style);
        EXPECT_EQ(win::GetWindowStyle(window().getHandle()), c.bits);
        // The frames differ between styles, yet the client area must keep its size.
        EXPECT_EQ(Window::ClientSize(), Point(800, 600));
    }
    // A value outside the enumeration falls back to the bits of Sizable.
    EXPECT_EQ(CWindow::StyleBits(static_cast<WindowStyle>(7)), 0x00CF0000u);
}

TEST_F(WindowTest, BorderlessFullscreenCoversTheDisplayAndComesBack) {
    // Moves the window off its centred place, so that coming back to the saved bounds cannot be
    // confused with being centred again.
    Window::SetPos(30, 40);
    const Rect windowed = window().getWindowBounds();
    EXPECT_TRUE(Window::SetFullscreen(true));
    const Rect display = PrimaryMonitor().displayRect;
    EXPECT_TRUE(Window::GetState().fullscreen);
    EXPECT_EQ(window().getWindowBounds(), display);
    EXPECT_EQ(Window::ClientSize(), display.size());
    EXPECT_EQ(Scene::Size(), display.size());

    Window::SetPos(5, 5); // ignored in full screen
    EXPECT_EQ(window().getWindowBounds(), display);
    EXPECT_TRUE(Window::SetFullscreen(true)); // already: only the scene is set again

    // A new style while in full screen leaves full screen in that style.
    Window::SetStyle(WindowStyle::Sizable);
    const WindowState state = Window::GetState();
    EXPECT_FALSE(state.fullscreen);
    EXPECT_EQ(state.style, WindowStyle::Sizable);
    // The outer rectangle from before full screen is restored as it was, although the style has
    // changed from Fixed to Sizable.
    EXPECT_EQ(state.bounds, windowed);
    EXPECT_EQ(win::GetWindowStyle(window().getHandle()), 0x00CF0000u);

    EXPECT_TRUE(Window::SetFullscreen(false)); // already windowed
    // The display-sized scene does not stay behind: after the call the scene matches the windowed
    // client area.
    EXPECT_EQ(Scene::Size(), Window::ClientSize());
}

TEST_F(WindowTest, AFullscreenModeTheDisplayLacksIsRefused) {
    const Rect before = window().getWindowBounds();
    // A refused mode must return false before anything is touched, which is why state, bounds and
    // scene are all compared afterwards.
    EXPECT_FALSE(Window::SetFullscreen(true, Point(1234, 567)));
    EXPECT_FALSE(Window::GetState().fullscreen);
    EXPECT_EQ(window().getWindowBounds(), before);
    EXPECT_EQ(Scene::Size(), Point(800, 600));

    // The desktop's own size needs no mode switch.
    const Point desktop = PrimaryMonitor().displayRect.size();
    EXPECT_TRUE(Window::SetFullscreen(true, desktop));
    EXPECT_TRUE(Window::GetState().fullscreen);
    EXPECT_EQ(Scene::Size(), desktop);
    EXPECT_TRUE(Window::SetFullscreen(false));
    EXPECT_EQ(window().getWindowBounds(), before);
}

TEST_F(WindowTest, AltEnterTwiceInOneFrameTogglesOnce) {
    // The message goes straight to the window procedure, not through the queue, so the test
    // decides exactly which messages fall between two updates.
    const win::Message altEnter{window().getHandle(), win::WM_SYSKEYDOWN, win::VK_RETURN, win::KF_ALTDOWN_BIT};
    MainWindowProcedure(altEnter);
    MainWindowProcedure(altEnter);
    // Both presses are settled in this one update. Were each to toggle, the window would be back
    // in windowed mode here.
    window().update();
    EXPECT_TRUE(Window::GetState().fullscreen);
    // The request was used up by the update before, so this one must not toggle again.
    window().update();
    EXPECT_TRUE(Window::GetState().fullscreen);

    // Enter without Alt toggles nothing.
    MainWindowProcedure(win::Message{window().getHandle(), win::WM_SYSKEYDOWN, win::VK_RETURN, 0});
    window().update();
    EXPECT_TRUE(Window::GetState().fullscreen);
    MainWindowProcedure(altEnter);
    window().update();
    EXPECT_FALSE(Window::GetState().fullscreen);
}

TEST_F(WindowTest, MessagesBecomeUserActions) {
    const HWND w = window().getHandle();
    // Codes 1 and 6 count as mouse buttons, but 3 between them is a key, and 0 and 7 report
    // nothing, so a plain range test would not do. Escape sets two bits at once. A close request
    // counts even without a window handle.
    const struct {
        win::Message message;
        uint32 actions;
    } cases[] = {
        {{w, win::WM_CLOSE, 0, 0}, UserAction::CloseButtonClicked},
        {{nullptr, win::WM_CLOSE, 0, 0}, UserAction::CloseButtonClicked}, // SIGINT, SIGTERM
        {{w, win::WM_KEYDOWN, win::VK_ESCAPE, 0}, UserAction::EscapeKeyDown | UserAction::AnyKeyDown},
        {{w, win::WM_KEYDOWN, 'A', 0}, UserAction::AnyKeyDown},
        {{w, win::WM_KEYDOWN, 3, 0}, UserAction::AnyKeyDown},
        {{w, win::WM_KEYDOWN, 8, 0}, UserAction::AnyKeyDown},
        {{w, win::WM_KEYDOWN, 1, 0}, UserAction::MouseButtonDown},
        {{w, win::WM_KEYDOWN, 6, 0}, UserAction::MouseButtonDown},
        {{w, win::WM_KEYDOWN, 0, 0}, UserAction::None},
        {{w, win::WM_KEYDOWN, 7, 0}, UserAction::None},
        {{w, win::WM_KILLFOCUS, 0, 0}, UserAction::WindowDeactivated},
        {{w, win::WM_SYSKEYDOWN, 'A', win::KF_ALTDOWN_BIT}, UserAction::None},
        {{w, win::WM_KEYUP, win::VK_ESCAPE, 0}, UserAction::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message.message << " " << c.message.wParam);
        MainWindowProcedure(c.message);
        // take() empties the recorder, so each row sees its own message's bits alone, and the
        // exact comparison also catches an extra bit.
        EXPECT_EQ(system().take(), c.actions);
    }
    // A device change reaches the system through its own callback, not as a user action.
    MainWindowProcedure(win::Message{nullptr, win::WM_DEVICECHANGE, 0, 0});
    EXPECT_EQ(system().deviceChanges(), 1);
}

TEST_F(WindowTest, AMinimizedSizeReportKeepsTheClientSize) {
    // The flags after the size are minimized and maximized. The zero size reported here must reach
    // neither the client size nor the buffers, which stay at 800 x 600 through the next update.
    window().requestBackBufferResizing(Point(0, 0), true, false);
    WindowState state = window().getState();
    EXPECT_EQ(state.clientSize, Point(800, 600));
    EXPECT_TRUE(state.minimized);
    window().update();
    EXPECT_EQ(graphics().getBackBufferSize(), Point(800, 600));

    window().requestBackBufferResizing(Point(900, 700), false, true);
    state = window().getState();
    EXPECT_EQ(state.clientSize, Point(900, 700));
    EXPECT_FALSE(state.minimized);
    EXPECT_TRUE(state.maximized);
    window().update();
    EXPECT_EQ(graphics().getBackBufferSize(), Point(900, 700));
}

TEST_F(WindowTest, TitleAndCentring) {
    Window::SetTitle(U"ゲーム");
    EXPECT_EQ(Window::GetTitle(), U"ゲーム");

    // Starts from the corner so that centring has to move the window.
    Window::SetPos(0, 0);
    Window::Centering();
    const Rect work = PrimaryMonitor().workArea;
    const Rect bounds = window().getWindowBounds();
    // Without the lower limit used for y, this holds as long as the window is no wider than the
    // work area and that area does not start left of 0.
    EXPECT_EQ(bounds.x, work.x + (work.w - bounds.w) / 2);
    EXPECT_EQ(bounds.y, std::max(0, work.y + (work.h - bounds.h) / 2));
    EXPECT_EQ(System::GetCurrentMonitorIndex(), 0u);
}

TEST_F(WindowTest, ChangesAskedFromAnotherThreadRunOnTheProcessThread) {
    // Written by the other thread and read only after it has been joined, so it needs no lock.
    bool resized = false;
    test::TestThread application("the application thread's window changes", [&] {
        resized = Window::Resize(640, 480);
        Window::SetStyle(WindowStyle::Sizable);
    });
    // The calls wait for this pump.
    application.joinStepping([this] {
        // Window changes from another thread are carried out while this thread pumps. A plain join
        // would leave both threads waiting for each other.
        pump();
        std::this_thread::yield();
    });
    EXPECT_TRUE(resized);
    EXPECT_EQ(Window::ClientSize(), Point(640, 480));
    EXPECT_EQ(win::GetWindowStyle(window().getHandle()), 0x00CF0000u);
}

TEST_F(WindowTest, SceneFunctions) {
    // Odd sizes show the rounding: 1281 / 2 is 640 and 721 / 2 is 360 in integers, while CenterF
    // keeps the halves.
    Scene::Resize(1281, 721);
    EXPECT_EQ(Scene::Center(), Point(640, 360));
    EXPECT_EQ(Scene::CenterF(), Vec2(640.5, 360.5));
    EXPECT_EQ(Scene::Rect(), Rect(0, 0, 1281, 721));
    EXPECT_EQ(Scene::GetScaleMode(), ScaleMode::AspectFit);
    // A negative limit is raised to 0 and not rejected.
    Scene::SetMaxDeltaTime(-1.0);
    EXPECT_EQ(Scene::GetMaxDeltaTime(), 0.0);
    Scene::SetMaxDeltaTime(0.25);
    EXPECT_EQ(Scene::GetMaxDeltaTime(), 0.25);
    // The 7 is the fixed user frame count that the fixture's RecordingSystem returns.
    EXPECT_EQ(Scene::FrameCount(), 7);
    // Taken from the 800 x 600 client area, which resizing the scene has left alone.
    EXPECT_EQ(Window::ClientCenter(), Point(400, 300));
}

} // namespace window_test
} // namespace hvn
