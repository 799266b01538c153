// The main window on a real X display (run under xvfb-run with SDL_VIDEODRIVER=x11; skipped
// elsewhere): keys typed and close requests sent by other X clients arrive as user actions, a click
// and a key tapped between two frames are seen by the next frame, and a screenshot of the window
// has its client size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "framework/core/api/system.hpp"
#include "framework/core/api/window.hpp"
#include "framework/core/text/unicode.hpp"
#include "sys/win/keymap.hpp"
#include "sys/win/window.hpp"
#include "tests/framework/platform/run_command.hpp"
#include "tests/framework/platform/window_fixture.hpp"
#include "tests/framework/platform/x11_close_request.hpp"
#include "tests/support/x11_window_manager.hpp"

namespace hvn {
namespace window_x11_test {

using test::RunCommand;
using test::WindowTest;

class WindowX11Test : public WindowTest {
protected:
    void SetUp() override {
        if (!test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        WindowTest::SetUp();
        m_title = "hvn-window-test-" + std::to_string(::getpid());
        Window::SetTitle(Unicode::FromUTF8(m_title));
        window().show(true);
        pump();
        m_xid = test::AwaitVisibleWindow(m_title, std::chrono::seconds(20), [this] { pump(); });
        ASSERT_FALSE(m_xid.empty()) << "xdotool finds no window titled " << m_title;
    }

    // Pumps until the actions have been reported (at most about two seconds); returns all seen.
    uint32 PumpUntil(uint32 wanted) {
        uint32 seen = 0;
        for (int i = 0; i < 200 && (seen & wanted) != wanted; ++i) {
            pump();
            seen |= system().take();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen;
    }

    std::string m_title;
    std::string m_xid;
};

TEST_F(WindowX11Test, EscapeTypedIntoTheWindowEndsAsUserActions) {
    ASSERT_FALSE(RunCommand("xdotool key --window " + m_xid + " Escape && echo ok").empty());
    EXPECT_EQ(PumpUntil(UserAction::EscapeKeyDown), UserAction::EscapeKeyDown | UserAction::AnyKeyDown);

    ASSERT_FALSE(RunCommand("xdotool key --window " + m_xid + " a && echo ok").empty());
    EXPECT_EQ(PumpUntil(UserAction::AnyKeyDown), UserAction::AnyKeyDown);
}

TEST_F(WindowX11Test, AClickAndAKeyTappedBetweenTwoFramesAct) {
    IHalvernKeyboard& keyboard = *m_engine->getKeyboard();
    IHalvernMouse& mouse = *m_engine->getMouse();
    const auto frame = [&] {
        keyboard.update();
        mouse.update();
    };
    // Two frames take whatever earlier tests of the program pressed.
    frame();
    frame();
    ASSERT_FALSE(RunCommand("xdotool mousemove --window " + m_xid + " 10 10 click 1 key --window " + m_xid +
                            " BackSpace && echo ok")
                     .empty());
    // The key came after the click; the releases came with the presses, and a few more passes
    // leave none behind.
    EXPECT_NE(PumpUntil(UserAction::AnyKeyDown) & UserAction::AnyKeyDown, 0u);
    for (int i = 0; i < 3; ++i) pump();
    frame();
    EXPECT_TRUE(keyboard.down(sys::win::VK_BACK));
    EXPECT_TRUE(mouse.down(0));
    frame();
    EXPECT_TRUE(keyboard.up(sys::win::VK_BACK));
    EXPECT_TRUE(mouse.up(0));
}

TEST_F(WindowX11Test, ACloseRequestIsReportedAndTheWindowStays) {
    ASSERT_TRUE(test::SendCloseRequest(std::stoul(m_xid)));
    EXPECT_EQ(PumpUntil(UserAction::CloseButtonClicked), UserAction::CloseButtonClicked);
    EXPECT_FALSE(RunCommand("xdotool search --name '^" + m_title + "$'").empty());
}

// Width and height from a PNG file's header; (0, 0) when it is none.
Point PngSize(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::array<unsigned char, 24> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return {0, 0};
    const auto be32 = [&](size_t at) {
        return static_cast<int32>((header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3]);
    };
    if (header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {0, 0};
    return {be32(16), be32(20)};
}

TEST_F(WindowX11Test, AScreenshotHasTheClientSize) {
    ASSERT_TRUE(Window::Resize(640, 480));
    pump();
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / (m_title + ".png");
    ASSERT_FALSE(RunCommand("import -window " + m_xid + " " + shot.string() + " && echo ok").empty());
    EXPECT_EQ(PngSize(shot), Point(640, 480));
    std::filesystem::remove(shot);
}

TEST_F(WindowX11Test, FullscreenCoversTheScreen) {
    ASSERT_TRUE(Window::SetFullscreen(true));
    pump();
    const std::string geometry = RunCommand("xdotool getwindowgeometry " + m_xid);
    EXPECT_NE(geometry.find("Position: 0,0"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Geometry: 1280x720"), std::string::npos) << geometry;
    EXPECT_EQ(Window::ClientSize(), Point(1280, 720));

    ASSERT_TRUE(Window::SetFullscreen(false));
    pump();
    EXPECT_NE(RunCommand("xdotool getwindowgeometry " + m_xid).find("Geometry: 800x600"), std::string::npos);
}

// Under a window manager (openbox, started here) that frames the window: full screen and back
// gives the window the client size it had, as the application sees it and on the display. The
// window's outer rectangle is kept on the way in and given back on the way out.
class WindowUnderAWindowManagerX11Test : public WindowX11Test {
protected:
    void SetUp() override {
        if (!test::OnX11()) GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        // Before the window, so that it is framed from the start.
        m_manager.emplace(10);
        ASSERT_TRUE(m_manager->runs()) << "openbox does not manage the display (Debian package openbox)";
        WindowX11Test::SetUp();
    }

    using Size = std::pair<int, int>;

    // Pumps until the window's own area on the display is `wanted`, for up to five seconds; the
    // last size seen.
    Size SettledSize(Size wanted) {
        Size seen{0, 0};
        for (int i = 0; i < 500 && seen != wanted; ++i) {
            pump();
            seen = test::X11WindowSize(std::stoul(m_xid)).value_or(Size{0, 0});
            if (seen != wanted) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return seen;
    }
    static Size ClientSize() {
        const Point client = Window::ClientSize();
        return {client.x, client.y};
    }

    std::optional<test::X11WindowManager> m_manager;
};

TEST_F(WindowUnderAWindowManagerX11Test, BackFromFullscreenTheClientSizeIsAsBefore) {
    // The window manager's frame arrives some time after the window shows.
    bool framed = false;
    for (int i = 0; i < 500 && !framed; ++i) {
        pump();
        framed = sys::win::GetFrameMetrics().captionHeight > 0;
        if (!framed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(framed) << "openbox drew no title bar";
    const Size asked{640, 480};
    ASSERT_TRUE(Window::Resize(asked.first, asked.second));
    ASSERT_EQ(SettledSize(asked), asked);

    ASSERT_TRUE(Window::SetFullscreen(true));
    const Size screen = test::X11ScreenSize();
    EXPECT_EQ(SettledSize(screen), screen) << "in full screen";
    ASSERT_TRUE(Window::SetFullscreen(false));
    EXPECT_EQ(SettledSize(asked), asked) << "back from full screen";
    EXPECT_EQ(ClientSize(), asked) << "as the application sees it";
}

} // namespace window_x11_test
} // namespace hvn
