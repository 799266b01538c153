// Native windows under whatever driver the environment picks (offscreen when none), and under a
// window manager on a virtual X display.
#include "sys/win/window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sys/win/display.hpp"
#include "sys/win/gl_driver.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/keymap.hpp"
#include "sys/win/messages.hpp"
#include "sys/win/process_thread.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/support/x11_window_manager.hpp"

namespace hvn::sys::win {
namespace window_test {

std::vector<Message> g_messages;

class NativeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("SDL_VIDEODRIVER")) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        g_messages.clear();
        SetWindowProcedure([](const Message& message) { g_messages.push_back(message); });
    }
    void TearDown() override { SetWindowProcedure(nullptr); }

    ProcessThread m_processThread;
};

TEST_F(NativeWindowTest, ChangesAreReportedBeforeTheCallReturns) {
    const HWND window = CreateWindow("test", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    ASSERT_NE(window, nullptr) << GetLastErrorText();
    ASSERT_EQ(g_messages.size(), 2u); // the first move and size
    EXPECT_EQ(g_messages[1].message, WM_SIZE);
    EXPECT_FALSE(IsWindowVisible(window));

    g_messages.clear();
    SetWindowPos(window, ZOrder::Unchanged, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, WM_SIZE);
    EXPECT_EQ(g_messages[0].window, window);
    EXPECT_EQ(g_messages[0].wParam, SIZE_RESTORED);
    EXPECT_EQ(LowWord(static_cast<uint64_t>(g_messages[0].lParam)), 400);
    EXPECT_EQ(HighWord(static_cast<uint64_t>(g_messages[0].lParam)), 250);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, client));
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 250);

    // The same place again sends nothing.
    g_messages.clear();
    SetWindowPos(window, ZOrder::Unchanged, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_TRUE(g_messages.empty());

    SetWindowStyle(window, WS_POPUP);
    EXPECT_EQ(GetWindowStyle(window), WS_POPUP);

    g_messages.clear();
    DestroyWindow(window);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].message, WM_DESTROY);
}

// What the keys and the input method left before the first window (a window gone while a key was
// held and a composition open) is not the new window's: its first frame reads every key up, and
// Backspace typed in it types its control character.
TEST_F(NativeWindowTest, TheFirstWindowStartsWithNoKeyHeldAndNoCompositionOpen) {
    const auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
    const auto backspaceTyped = [] {
        return std::any_of(g_messages.begin(), g_messages.end(),
                           [](const Message& m) { return m.message == WM_CHAR && m.wParam == VK_BACK; });
    };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_BACKSPACE;
    SDL_Event edit{};
    edit.type = SDL_TEXTEDITING;
    std::strcpy(edit.edit.text, "k");
    const HWND gone = CreateWindow("gone", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    ASSERT_NE(gone, nullptr) << GetLastErrorText();
    push(key);
    push(edit);
    m_processThread.pumpMessages(100);
    DestroyWindow(gone);

    const HWND window = CreateWindow("test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    ASSERT_NE(window, nullptr) << GetLastErrorText();
    LatchKeyboardState();
    KeyboardState state{};
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_BACK], 0) << "held by the window gone";
    g_messages.clear();
    push(key);
    key.type = SDL_KEYUP;
    push(key);
    m_processThread.pumpMessages(100);
    EXPECT_TRUE(backspaceTyped()) << "no composition is open";
    DestroyWindow(window);
}

TEST_F(NativeWindowTest, TheForegroundWindowFollowsTheFocus) {
    const HWND first = CreateWindow("first", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
    const HWND second = CreateWindow("second", WS_OVERLAPPEDWINDOW, 40, 50, 300, 200);
    ASSERT_NE(first, nullptr) << GetLastErrorText();
    ASSERT_NE(second, nullptr) << GetLastErrorText();
    // What the window system reports, as it reports it.
    const auto focus = [this](HWND window, bool gained) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(GetSDLWindow(window));
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        m_processThread.pumpMessages(100);
    };
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    SetForegroundWindow(first);
    EXPECT_EQ(GetForegroundWindow(), first);
    g_messages.clear();
    focus(first, false);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    ASSERT_FALSE(g_messages.empty());
    EXPECT_EQ(g_messages.back().message, WM_KILLFOCUS);
    focus(second, true);
    EXPECT_EQ(GetForegroundWindow(), second);
    focus(first, false); // a late loss of another window leaves the focus where it is
    EXPECT_EQ(GetForegroundWindow(), second);
    focus(first, true);
    EXPECT_EQ(GetForegroundWindow(), first);
    DestroyWindow(first);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    DestroyWindow(second);
}

TEST_F(NativeWindowTest, NullWindowsAreRefusedQuietly) {
    RECT rect;
    EXPECT_FALSE(GetWindowRect(nullptr, rect));
    EXPECT_FALSE(GetClientRect(nullptr, rect));
    EXPECT_FALSE(IsWindowVisible(nullptr));
    ShowWindow(nullptr, SW_SHOW);
    DestroyWindow(nullptr);
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(NativeWindowTest, DisplayModesAreTestedAgainstWhatTheDisplayOffers) {
    const std::vector<MonitorInfo> monitors = EnumerateMonitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_TRUE(monitors[0].primary);
    EXPECT_EQ(monitors[0].deviceName, "\\\\.\\DISPLAY1");
    EXPECT_EQ(monitors[0].id, "\\\\.\\DISPLAY1\\Monitor0");

    const HWND window = CreateWindow("test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    ASSERT_NE(window, nullptr);
    DisplayMode mode;
    ASSERT_TRUE(GetCurrentDisplayMode(mode));
    EXPECT_EQ(mode.width, monitors[0].monitor.right - monitors[0].monitor.left);
    EXPECT_EQ(ChangeDisplaySettings(nullptr, &mode, CDS_TEST), DISP_CHANGE_SUCCESSFUL);
    DisplayMode odd = mode;
    odd.width = 1234;
    odd.height = 567;
    EXPECT_EQ(ChangeDisplaySettings(nullptr, &odd, CDS_TEST), DISP_CHANGE_BADMODE);
    EXPECT_EQ(ChangeDisplaySettings(window, &odd, 0), DISP_CHANGE_BADMODE);
    EXPECT_EQ(MonitorIndexOfWindow(window), 0);
    // The window's display is the one it lies on (the only one here), and its mode that display's.
    DisplayMode windowMode;
    ASSERT_TRUE(GetWindowDisplayMode(window, windowMode));
    const RECT& display = monitors[MonitorIndexOfWindow(window)].monitor;
    EXPECT_EQ(windowMode.x, display.left);
    EXPECT_EQ(windowMode.width, display.right - display.left);
    EXPECT_EQ(windowMode.refreshRate, mode.refreshRate);
    DestroyWindow(window);
}

TEST_F(NativeWindowTest, VideoStartedForTheMonitorLookUpServesTheWindowAndStopsWithIt) {
    const auto videoRunning = [] {
        bool running = false;
        RunOnProcessThread([&] { running = SDL_WasInit(SDL_INIT_VIDEO) != 0; });
        return running;
    };
    ASSERT_FALSE(videoRunning());
    ASSERT_FALSE(EnumerateMonitors().empty());
    EXPECT_TRUE(videoRunning());
    const HWND window = CreateWindow("test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
    ASSERT_NE(window, nullptr) << GetLastErrorText();
    DestroyWindow(window);
    EXPECT_FALSE(videoRunning());
}

// A window's end closes the display that loaded the GL driver for it (from the second start of the
// video on: the first start's GL library is kept); the driver stays.
TEST_F(NativeWindowTest, TheGLDriverStaysLoadedAfterTheLastWindow) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const HWND window = CreateWindow("test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200);
        ASSERT_NE(window, nullptr) << GetLastErrorText();
        const std::vector<std::string> drivers = LoadedGLDrivers();
        EXPECT_FALSE(drivers.empty()) << "the window's GL config loaded no Mesa driver";
        DestroyWindow(window);
        EXPECT_EQ(LoadedGLDrivers(), drivers);
    }
}

// Under a window manager (openbox, started here; run under xvfb-run with SDL_VIDEODRIVER=x11). It
// draws or takes away the frame some time after each style change, and an outer size made with
// AdjustWindowRect for the new style still gives the client size asked for.
class NativeWindowUnderAWindowManagerTest : public NativeWindowTest {
protected:
    using Size = std::pair<int32_t, int32_t>;

    void SetUp() override {
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        if (!driver || std::strcmp(driver, "x11") != 0) {
            GTEST_SKIP() << "needs an X display (run under xvfb-run with SDL_VIDEODRIVER=x11)";
        }
        NativeWindowTest::SetUp();
        m_manager.emplace(10);
        ASSERT_TRUE(m_manager->runs()) << "openbox does not manage the display (Debian package openbox)";
    }

    // Pumps until the client has the size, for up to five seconds; the last size seen.
    Size SettledClientSize(HWND window, Size wanted) {
        Size seen{0, 0};
        for (int i = 0; i < 500 && seen != wanted; ++i) {
            m_processThread.pumpMessages(100);
            RECT client;
            GetClientRect(window, client);
            seen = {client.right, client.bottom};
            if (seen != wanted) usleep(10'000);
        }
        return seen;
    }

    std::optional<test::X11WindowManager> m_manager;
};

TEST_F(NativeWindowUnderAWindowManagerTest, OuterSizesGiveTheClientSizeWhileTheFrameComesAndGoes) {
    const HWND window = CreateWindow("framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300);
    ASSERT_NE(window, nullptr) << GetLastErrorText();
    FrameMetrics frame;
    for (int i = 0; i < 500 && frame.captionHeight == 0; ++i) {
        m_processThread.pumpMessages(100);
        frame = GetFrameMetrics();
        if (frame.captionHeight == 0) usleep(10'000);
    }
    ASSERT_GT(frame.captionHeight, 0) << "openbox drew no title bar";

    // As the framework resizes: the style first, then the outer size for it, with no events
    // pumped between (the frame of the style before is still the one drawn).
    struct Step {
        const char* what;
        uint32_t style;
        Size client;
    };
    const Step steps[] = {
        {"framed to frameless", WS_POPUP | WS_VISIBLE, {640, 400}},
        {"frameless to framed", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE, {640, 480}},
        {"framed to framed and resizable", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {800, 600}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        SetWindowStyle(window, step.style);
        RECT outer{0, 0, step.client.first, step.client.second};
        AdjustWindowRect(outer, step.style);
        SetWindowPos(window, ZOrder::Unchanged, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(SettledClientSize(window, step.client), step.client);
    }

    // Full screen and back, as the framework goes there: the outer rectangle kept before is given
    // back after.
    RECT saved;
    ASSERT_TRUE(GetWindowRect(window, saved));
    SetWindowStyle(window, WS_VISIBLE);
    const auto [screenWidth, screenHeight] = test::X11ScreenSize();
    SetWindowPos(window, ZOrder::TopMost, 0, 0, screenWidth, screenHeight, 0);
    EXPECT_EQ(SettledClientSize(window, {screenWidth, screenHeight}), Size(screenWidth, screenHeight));
    SetWindowStyle(window, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    SetWindowPos(window, ZOrder::NoTopMost, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top, 0);
    EXPECT_EQ(SettledClientSize(window, {800, 600}), Size(800, 600)) << "back from full screen";
    DestroyWindow(window);
}

} // namespace window_test
} // namespace hvn::sys::win
