// The pads as the desktop's pad cursor reads them: the project's buttons 4 and 5 from the menu
// words as the mouse buttons, shoulders or joystick buttons as the wheel, the stick and d-pad.
#include <gtest/gtest.h>

#include "QD/qd_project.hpp"
#include "shell/zt_desktop_input.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_shell_state.hpp"
#include "tests/shell/fake_input.hpp"

namespace zt_desktop_input_test {

struct DesktopPadFixture : ::testing::Test {
    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};
};

TEST_F(DesktopPadFixture, XInputPadGivesMouseButtonsFromTheMenuWordsAndTheShouldersAsWheel) {
    EXPECT_FALSE(ZT_DesktopPad(device, project, 0).Connected);
    ZT_XPAD_STATE& x = input.ConnectXPad(0);
    x.buttons = ZT_XPAD_LSHOULDER | ZT_XPAD_UP;
    x.leftX = 0.5;
    project.BUTTON[4] = 3; // the left mouse button is configured button 3 (bit 2)
    project.BUTTON[5] = 24;
    device.Menu.Pressed = 1u << 2;
    device.Menu.Held = 1u << 2 | 1u << 23;
    const ruk::PAD_STATE pad = ZT_DesktopPad(device, project, 0);
    ASSERT_TRUE(pad.Connected);
    EXPECT_TRUE(pad.YUp);
    EXPECT_TRUE(pad.Button1Down);
    EXPECT_TRUE(pad.Button1Held);
    EXPECT_FALSE(pad.Button2Down);
    EXPECT_TRUE(pad.Button2Held);
    EXPECT_TRUE(pad.WheelToward);
    EXPECT_FALSE(pad.WheelAway);
    EXPECT_TRUE(pad.Up);
    EXPECT_DOUBLE_EQ(pad.StickX, 0.5);
    // Without XInput the same pad is not read; the joystick-API pad stands in when connected.
    device.UseXInput = 0;
    EXPECT_FALSE(ZT_DesktopPad(device, project, 0).Connected);
}

TEST_F(DesktopPadFixture, JoystickPadsNeedButtonsForClicksAndWheel) {
    struct Case {
        std::int32_t buttons;
        std::int32_t held; // a button held, 0-based
        bool connected, clicks, toward, away;
    };
    device.Menu.Pressed = 1u; // configured button 1 (BUTTON04's default)
    for (const Case c : {Case{0, -1, false, false, false, false}, Case{1, -1, true, false, false, false},
                         Case{2, -1, true, true, false, false}, Case{4, 2, true, true, true, false},
                         Case{4, 4, true, true, false, false}, Case{6, 5, true, true, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.buttons << " buttons, " << c.held << " held");
        input.joypads[1] = {};
        ZT_JOYPAD_STATE& j = input.ConnectJoypad(1, c.buttons, 2);
        if (c.held >= 0) {
            j.buttons[static_cast<std::size_t>(c.held)] = true;
        }
        j.axes[1] = 0.75;
        j.hatLeft = true;
        const ruk::PAD_STATE pad = ZT_DesktopPad(device, project, 1);
        EXPECT_EQ(pad.Connected, c.connected);
        EXPECT_EQ(pad.Button1Down, c.clicks);
        EXPECT_EQ(pad.WheelToward, c.toward);
        EXPECT_EQ(pad.WheelAway, c.away);
        if (c.connected) {
            EXPECT_FALSE(pad.YUp);
            EXPECT_DOUBLE_EQ(pad.StickY, 0.75);
            EXPECT_TRUE(pad.Left);
        }
    }
    device.UseDInput = 0;
    EXPECT_FALSE(ZT_DesktopPad(device, project, 1).Connected);
}

// "No operation in background": with BACKGROUND on, the pad cursor (stick, d-pad, shoulders and
// buttons) stops while another window is in front, as the game's pads do.
TEST_F(DesktopPadFixture, PadCursorStopsBehindOtherWindowsWhenTheProjectSaysSo) {
    struct Case {
        bool background, foreground, enabled;
    };
    ZT_Shell().project = &project;
    ZT_Shell().device = &device;
    ZT_DESKTOP_INPUT desktopInput;
    for (const Case c : {Case{true, true, true}, Case{true, false, false}, Case{false, false, true}}) {
        SCOPED_TRACE(testing::Message() << "BACKGROUND " << c.background << ", in front " << c.foreground);
        project.BACKGROUND = c.background;
        input.foreground = c.foreground;
        EXPECT_EQ(desktopInput.PadsEnabled(), c.enabled);
    }
    ZT_Shell() = {};
}

TEST(DesktopInput, ChoosersGetTheKeyNameTableAndNoPadWithoutTheShell) {
    ZT_DESKTOP_INPUT input;
    const std::span<const hvn::int32> codes = input.KeyNameCodes();
    ASSERT_EQ(codes.size(), 83u);
    EXPECT_EQ(codes[0], 0);  // "None"
    EXPECT_EQ(codes[1], 27); // "ESCAPE"
    EXPECT_EQ(codes[82], 90); // "Z"
    EXPECT_FALSE(input.PadsEnabled());
    EXPECT_EQ(input.PressedPadButton(), 0);
    EXPECT_FALSE(input.Pad(0).Connected);
}

} // namespace zt_desktop_input_test
