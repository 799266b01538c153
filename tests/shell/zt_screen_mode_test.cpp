// The desktop sized for a screen mode: the forms that clip to the desktop (the message box, the
// options window) get its whole area as their scissor rectangle, not what was left of an earlier
// layout or nothing at all. The window placed for a mode on a real native window: full screen
// covers the monitor from its origin, also without a window manager to maximise it.
#include <gtest/gtest.h>

#include <memory>

#include "QD/qd_project.hpp"
#include "framework/core/api/window.hpp"
#include "ruk/msgdlg.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_screen_mode.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_state.hpp"
#include "tests/shell/fake_input.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/ruk/toolkit_fixture.hpp"

namespace zt_screen_mode_test {

using ruk::test::ToolkitTest;

class DesktopSize : public ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        // As in the player: a desktop never laid out before the screen mode sizes it.
        desktop.reset();
        desktop = std::make_unique<ruk::DESKTOP>(input);
    }
};

TEST_F(DesktopSize, AMessageBoxDrawsAnywhereOnTheDesktop) {
    // The start-up size first, then the screen modes, each after the other.
    const hvn::Point sizes[] = {{4096, 4096}, {640, 480}, {1280, 960}, {320, 240}};
    for (const hvn::Point size : sizes) {
        ZT_SizeDesktop(*desktop, size.x, size.y);
        EXPECT_EQ(desktop->Rect, (ruk::RECT{0, 0, size.x, size.y}));
        EXPECT_EQ(desktop->DesignRect, desktop->Rect);

        ruk::MSGDLG* box = ruk::MSGDLG::Show(U"Sure?", {ruk::MSGDLG_BUTTON::YES, ruk::MSGDLG_BUTTON::NO}, {});
        ASSERT_NE(box, nullptr);
        ruk::Send(box, ruk::PAINT);
        EXPECT_EQ(renderer().getScissorRect(), (hvn::Rect{0, 0, size.x, size.y})) << size.x << " x " << size.y;
        ruk::DESKTOP::CloseForm(box);
        desktop->Update();
    }
}

class WindowPlacement : public hvn::test::WindowTest {
protected:
    // A frame goes by: the window's events, then its update (the buffers follow its size).
    void Frame() {
        pump();
        window().update();
    }
};

TEST_F(WindowPlacement, FullScreenCoversTheMonitorFromItsOriginAndComesBackCentred) {
    const hvn::Monitor monitor = PrimaryMonitor();
    const hvn::Rect display = monitor.displayRect;
    const hvn::Rect work = monitor.workArea;
    hvn::Window::SetPos(100, 50);
    // Full screen, at the monitor's size or a smaller scene's: the window covers the monitor.
    for (const hvn::Point scene : {display.size(), hvn::Point{640, 480}}) {
        SCOPED_TRACE(testing::Message() << scene.x << " x " << scene.y);
        ZT_PlaceWindow({scene.x, scene.y, true}, true);
        Frame();
        EXPECT_TRUE(hvn::Window::GetState().fullscreen);
        EXPECT_EQ(window().getWindowBounds(), display);
        EXPECT_EQ(hvn::Window::ClientSize(), display.size());
        ZT_PlaceWindow({scene.x, scene.y, true}, true); // already: nothing moves
        EXPECT_EQ(window().getWindowBounds(), display);

        ZT_PlaceWindow({640, 480, false}, true);
        Frame();
        const hvn::WindowState state = hvn::Window::GetState();
        EXPECT_FALSE(state.fullscreen);
        EXPECT_EQ(state.style, hvn::WindowStyle::Fixed);
        EXPECT_EQ(state.clientSize, hvn::Point(640, 480));
        const hvn::Rect bounds = window().getWindowBounds();
        // Centred by its client area (the frame is the window manager's, none here).
        EXPECT_EQ(bounds.x, work.x + (work.w - 640) / 2);
        EXPECT_EQ(bounds.y, work.y + (work.h - 480) / 2);
    }
    // Without centring a window stays where it was.
    hvn::Window::SetPos(30, 40);
    ZT_PlaceWindow({800, 600, false}, false);
    Frame();
    EXPECT_EQ(window().getWindowBounds().pos(), hvn::Point(30, 40));
    EXPECT_EQ(hvn::Window::ClientSize(), hvn::Point(800, 600));
}

TEST_F(WindowPlacement, AModeAskedAgainUnchangedKeepsItsTargets) {
    QD_PROJECT project;
    project.SCREENW = 320;
    project.SCREENH = 240;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device(project, input, sink);
    ZT_Shell().project = &project;
    ZT_Shell().device = &device;
    // Each change of what the mode is made of remakes the two screen targets and the output one;
    // asking again unchanged makes nothing.
    struct Step {
        const char* what;
        std::int32_t screenW, screenH, sizeScale, fullScreen;
        bool monitorRes;
        std::size_t made;
    } const steps[] = {
        {"the first", 320, 240, 1, 0, false, 3},   {"again", 320, 240, 1, 0, false, 0},
        {"the width", 400, 240, 1, 0, false, 3},   {"the height", 400, 300, 1, 0, false, 3},
        {"the ratio", 400, 300, 2, 0, false, 3},   {"again", 400, 300, 2, 0, false, 0},
        {"full screen", 400, 300, 2, 1, false, 3}, {"again", 400, 300, 2, 1, false, 0},
        {"the monitor's size", 400, 300, 2, 1, true, 3}, {"again", 400, 300, 2, 1, true, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        project.SCREENW = step.screenW;
        project.SCREENH = step.screenH;
        project.MONITORRES = step.monitorRes;
        device.Settings.SizeScale = step.sizeScale;
        device.Settings.FullScreen = step.fullScreen;
        const std::size_t before = sink.created.size();
        EXPECT_EQ(ApplyChangedScreenMode(true), step.made != 0);
        Frame();
        EXPECT_EQ(sink.created.size() - before, step.made);
        EXPECT_EQ(device.ScreenWidth, step.screenW);
    }
    // What the player's own switches ask is made whatever was made before.
    const std::size_t before = sink.created.size();
    ApplyScreenMode(true);
    EXPECT_EQ(sink.created.size() - before, 3u);
    ZT_Shell() = {};
}

} // namespace zt_screen_mode_test
