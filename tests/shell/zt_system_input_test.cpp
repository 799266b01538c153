// The running player's input source reads pads 0 to 3 from the engine's XInput and joystick
// records, here fed by an SDL virtual pad; without those subsystems there are no pads. It is in
// front while the engine's window has the focus.
#include <gtest/gtest.h>

#include <memory>

#include "framework/core/engine/engine.hpp"
#include "framework/platform/gamepad.hpp"
#include "framework/platform/xinput.hpp"
#include "QD/qd_project.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_system_input.hpp"
#include "sys/win/sdl_window.hpp"
#include "tests/framework/platform/virtual_pad.hpp"
#include "tests/framework/platform/window_fixture.hpp"

namespace zt_system_input_test {

class SystemInputPads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    SystemInputPads() {
        m_engine.getGamepad()->init();
        m_engine.getXInput()->init();
    }
    static hvn::HalvernEngine::Factories Factories() {
        hvn::HalvernEngine::Factories f;
        f.createGamepad = []() -> hvn::IHalvernGamepad* { return new hvn::CGamepad; };
        f.createXInput = []() -> hvn::IHalvernXInput* { return new hvn::CXInput; };
        return f;
    }
    void Frame(bool deviceChanged = false) {
        m_engine.getGamepad()->update(deviceChanged);
        m_engine.getXInput()->update(deviceChanged);
    }

    hvn::HalvernEngine m_engine{Factories()};
    ZT_SYSTEM_INPUT input;
};

TEST_F(SystemInputPads, APluggedPadReadsOnBothInterfaces) {
    EXPECT_FALSE(input.XInputPad(0).connected);
    EXPECT_FALSE(input.JoystickPad(0).connected);
    auto pad = std::make_unique<hvn::VirtualPad>(hvn::VirtualPad::Shape{});
    Frame(true);
    pad->button(SDL_CONTROLLER_BUTTON_A, true);
    pad->button(SDL_CONTROLLER_BUTTON_START, true);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    Frame();
    const ZT_XPAD_STATE x = input.XInputPad(0);
    ASSERT_TRUE(x.connected);
    EXPECT_EQ(x.buttons, ZT_XPAD_A | ZT_XPAD_START);
    EXPECT_DOUBLE_EQ(x.leftX, 1.0);
    const ZT_JOYPAD_STATE j = input.JoystickPad(0);
    ASSERT_TRUE(j.connected);
    EXPECT_EQ(j.buttonCount, 15);
    EXPECT_TRUE(j.buttons[SDL_CONTROLLER_BUTTON_A]);
    EXPECT_FALSE(j.buttons[SDL_CONTROLLER_BUTTON_B]);
    EXPECT_EQ(j.axisCount, 6);
    EXPECT_GT(j.axes[0], 0.99);
    // Pads beyond the fourth are not the player's.
    EXPECT_FALSE(input.XInputPad(4).connected);
    EXPECT_FALSE(input.JoystickPad(-1).connected);
    pad.reset();
    Frame(true);
    EXPECT_FALSE(input.XInputPad(0).connected);
}

TEST(SystemInput, NoPadSubsystemsNoPads) {
    hvn::HalvernEngine engine{hvn::HalvernEngine::Factories{}};
    const ZT_SYSTEM_INPUT input;
    EXPECT_FALSE(input.XInputPad(0).connected);
    EXPECT_FALSE(input.JoystickPad(0).connected);
}

class SystemInputWindow : public hvn::test::WindowTest {
protected:
    // The window system moves the focus to (gained) or away from the main window.
    void Focus(bool gained) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(hvn::sys::win::GetSDLWindow(window().getHandle()));
        event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        pump();
    }
    // Shows the window in front. On X11 the window system's own focus report follows (without a
    // window manager SDL gives the window the focus itself): it is waited for, so that it does not
    // arrive in the middle of the test's own reports.
    void ShowInFront() {
        window().show(true);
        if (!hvn::test::OnX11()) return;
        SDL_Window* sdl = hvn::sys::win::GetSDLWindow(window().getHandle());
        for (int i = 0; i < 200 && SDL_GetKeyboardFocus() != sdl; ++i) {
            SDL_Delay(10);
            pump();
        }
        ASSERT_EQ(SDL_GetKeyboardFocus(), sdl) << "the window never got the focus";
    }
};

TEST_F(SystemInputWindow, InFrontWhileTheWindowHasTheFocus) {
    const ZT_SYSTEM_INPUT input;
    ShowInFront();
    EXPECT_TRUE(input.IsForeground());
    Focus(false);
    EXPECT_FALSE(input.IsForeground());
    Focus(true);
    EXPECT_TRUE(input.IsForeground());
    Focus(false);
    window().show(true); // brought up in front again
    EXPECT_TRUE(input.IsForeground());
}

TEST_F(SystemInputWindow, WithTheBackgroundOptionAPadHeldBehindOtherWindowsDoesNothing) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    m_engine->getGamepad()->init();
    m_engine->getXInput()->init();
    {
        QD_PROJECT project;
        ZT_SYSTEM_INPUT input;
        ZT_RECORDING_SINK sink;
        ZT_SHELL_DEVICE device{project, input, sink};
        device.Settings.Buttons[0].Pad = 1; // A
        device.Settings.Buttons[0].Enabled = 1;
        hvn::VirtualPad pad(hvn::VirtualPad::Shape{});
        const auto frame = [&](bool deviceChanged) {
            pump();
            m_engine->getGamepad()->update(deviceChanged);
            m_engine->getXInput()->update(deviceChanged);
            device.UpdateInput();
        };
        frame(true);
        pad.button(SDL_CONTROLLER_BUTTON_A, true);
        ShowInFront();
        struct Step {
            bool background; // the project's BACKGROUND option
            bool focused;
            std::uint32_t held;
        };
        const Step steps[] = {{true, true, 1}, {true, false, 0}, {false, false, 1}, {true, false, 0}, {true, true, 1}};
        bool focused = true;
        for (const Step& step : steps) {
            if (step.focused != focused) {
                Focus(step.focused);
                focused = step.focused;
            }
            project.BACKGROUND = step.background;
            frame(false);
            EXPECT_EQ(device.Input.Held, step.held) << step.background << " " << step.focused;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

} // namespace zt_system_input_test
