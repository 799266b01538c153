// The shell device's input side: pads and keys into button words, edges and auto-repeat, the
// foreground rule, the pad control held for key configuration.
#include <gtest/gtest.h>

#include "QD/qd_project.hpp"
#include "shell/zt_pad_poll.hpp"
#include "shell/zt_recording_sink.hpp"
#include "shell/zt_shell_device.hpp"
#include "shell/zt_system_input.hpp"
#include "sys/win/key_state.hpp"
#include "tests/shell/fake_input.hpp"

namespace zt_input_test {

constexpr std::int32_t VK_LEFT = 0x25, VK_UP = 0x26, VK_DOWN = 0x28, VK_NUMPAD6 = 0x66;

struct InputFixture : ::testing::Test {
    QD_PROJECT project;
    FakeInput input;
    ZT_RECORDING_SINK sink;
    ZT_SHELL_DEVICE device{project, input, sink};

    void SetUp() override {
        for (auto& b : device.Settings.Buttons) {
            b = {};
        }
    }
    // Button k enabled with a pad code and a key.
    void Configure(std::size_t k, std::int32_t pad, std::int32_t key, bool enabled = true) {
        device.Settings.Buttons[k].Pad = pad;
        device.Settings.Buttons[k].Key = key;
        device.Settings.Buttons[k].Enabled = enabled ? 1 : 0;
    }
};

TEST_F(InputFixture, DeadZoneFollowsAnalogSensAndIsStrict) {
    const struct {
        std::int32_t sens;
        double stick;
        std::uint32_t expected;
    } cases[] = {
        {2, 0.55, 0}, {0, 0.55, ZT_BIT_UP}, {1, 0.55, ZT_BIT_UP}, {1, 0.5, 0}, {0, 0.3, 0}, {2, 0.61, ZT_BIT_UP},
        {7, 0.55, ZT_BIT_UP}, // out of range: the normal dead zone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "sens " << c.sens << " stick " << c.stick);
        device.Settings.AnalogSens = c.sens;
        input.ConnectXPad().leftY = c.stick;
        EXPECT_EQ(device.PollPads(), c.expected);
    }
}

TEST_F(InputFixture, XInputPadButtonsAndDirections) {
    Configure(0, 1, 0);  // A
    Configure(1, 6, 0);  // R: shoulder or trigger
    Configure(2, 15, 0); // right stick up
    Configure(3, 11, 0); // up: d-pad or left stick
    ZT_XPAD_STATE& pad = input.ConnectXPad(2);
    pad.buttons = ZT_XPAD_A;
    pad.rightTrigger = 0.9;
    pad.rightY = 0.8;
    pad.rightX = -0.8;
    pad.leftX = 0.9;
    EXPECT_EQ(device.PollPads(), 0b0111u | ZT_BIT_UP2 | ZT_BIT_LEFT2 | ZT_BIT_RIGHT);

    pad = {.connected = true, .buttons = ZT_XPAD_UP | ZT_XPAD_LEFT};
    EXPECT_EQ(device.PollPads(), 0b1000u | ZT_BIT_UP | ZT_BIT_LEFT);
}

TEST_F(InputFixture, JoystickAxesByAxisCount) {
    Configure(0, 5, 0);  // L: axis 2 beyond + with five axes
    Configure(1, 17, 0); // Left2: axis 4 (five axes) or axis 2 (four)
    Configure(2, 3, 0);  // button 3
    Configure(3, 12, 0); // 12 down: hat or axis 1 beyond +
    const struct {
        std::int32_t axes;
        std::array<double, 5> values;
        std::uint32_t expected;
    } cases[] = {
        {2, {-0.9, 0.9, 0, 0, 0}, ZT_BIT_LEFT | ZT_BIT_DOWN | 0b1000u},
        {3, {0, 0, -0.9, 0, 0}, 0}, // axis 2 of three counts for nothing
        {4, {0, 0, -0.9, 0.9, 0}, 0b0010u | ZT_BIT_LEFT2 | ZT_BIT_DOWN2},
        {5, {0, 0, 0.9, -0.9, -0.9}, 0b0011u | ZT_BIT_UP2 | ZT_BIT_LEFT2}, // axis 2 is not a direction
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axes);
        ZT_JOYPAD_STATE& pad = input.ConnectJoypad(1, 12, c.axes);
        std::copy(c.values.begin(), c.values.end(), pad.axes.begin());
        EXPECT_EQ(device.PollPads(), c.expected);
    }
    input.joypads[1].buttons[2] = true;
    input.joypads[1].hatUp = true;
    EXPECT_EQ(device.PollPads() & (0b0100u | ZT_BIT_UP), 0b0100u | ZT_BIT_UP);
}

TEST_F(InputFixture, PadSourcesFollowTheInputOptions) {
    Configure(0, 1, 0);
    input.ConnectXPad(0).buttons = ZT_XPAD_A;
    input.ConnectJoypad(0, 4, 0).buttons[0] = true; // hidden behind the connected XInput pad
    input.ConnectJoypad(1, 4, 0).buttons[0] = true;
    input.xpads[0].buttons = 0;
    EXPECT_EQ(device.PollPads(), 1u) << "pad 1 is a joystick pad";
    device.UseDInput = 0; // "-XINPUT"
    EXPECT_EQ(device.PollPads(), 0u);
    EXPECT_EQ(device.GetPressedPadButton(), 0) << "also for key configuration";
    device.UseDInput = 1;
    device.UseXInput = 0; // "-DINPUT": pad 0 reads as its joystick pad
    input.joypads[1].buttons[0] = false;
    EXPECT_EQ(device.PollPads(), 1u);
    input.joypads[0].buttonCount = 0;
    EXPECT_EQ(device.PollPads(), 0u) << "a joystick pad without buttons is skipped";
}

TEST_F(InputFixture, DisabledButtonsAndBadNumbersNeverSetTheirBit) {
    Configure(0, 1, 'Z', false);
    Configure(1, 19, 300);       // codes beyond the tables
    Configure(2, -4, -1);
    Configure(3, 11, 0);
    input.ConnectXPad().buttons = ZT_XPAD_A | ZT_XPAD_B;
    ZT_JOYPAD_STATE& joy = input.ConnectJoypad(1, 40, 2);
    joy.buttons.fill(true); // a pad reporting more buttons than are read
    input.keys = {'Z', 300 & 0xFF};
    device.UpdateInput();
    EXPECT_EQ(device.Input.Held, 0u);

    Configure(4, 11, 0);
    joy.axes[1] = -0.9;
    joy.buttonCount = 12;
    Configure(5, 10, 0); // the tenth button still counts
    device.UpdateInput();
    EXPECT_EQ(device.Input.Held, (1u << 3) | (1u << 4) | (1u << 5) | ZT_BIT_UP);
}

TEST_F(InputFixture, MoveKeyLayouts) {
    const struct {
        std::int32_t moveKey;
        std::set<std::int32_t> keys;
        std::uint32_t expected;
    } cases[] = {
        {0, {VK_UP, VK_LEFT}, ZT_BIT_UP | ZT_BIT_LEFT},
        {0, {VK_NUMPAD6, VK_DOWN}, ZT_BIT_RIGHT | ZT_BIT_DOWN},
        {0, {'W', 'D'}, 0},
        {1, {VK_UP, VK_LEFT}, 0},
        {1, {'W', 'A', 'S', 'D'}, ZT_BIT_UP | ZT_BIT_LEFT | ZT_BIT_DOWN | ZT_BIT_RIGHT},
        {2, {VK_UP, 'W'}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moveKey);
        project.MOVEKEY = c.moveKey;
        input.keys = c.keys;
        device.UpdateInput();
        EXPECT_EQ(device.Input.Held, c.expected);
    }
}

TEST_F(InputFixture, KeysReachTheGameSetButNotTheMenuSet) {
    Configure(0, 2, 'X');
    input.keys = {'X'};
    device.UpdateInput();
    device.UpdateMenuInput();
    EXPECT_EQ(device.Input.Held, 1u);
    EXPECT_EQ(device.Menu.Held, 0u);
    input.ConnectXPad().buttons = ZT_XPAD_B;
    device.UpdateMenuInput();
    EXPECT_EQ(device.Menu.Pressed, 1u);
}

TEST_F(InputFixture, BackgroundWindowReadsNothing) {
    Configure(0, 1, 'X');
    input.keys = {'X'};
    device.UpdateInput();
    ASSERT_EQ(device.Input.Held, 1u);

    project.BACKGROUND = true;
    input.foreground = false;
    device.UpdateInput();
    device.UpdateMenuInput();
    EXPECT_EQ(device.Input.Held, 0u);
    EXPECT_EQ(device.Input.Pressed, 0u);
    EXPECT_EQ(device.Input.Repeat, 0u);
    EXPECT_EQ(device.Input.Released, 1u) << "the button is released on the frame focus goes";

    project.BACKGROUND = false;
    device.UpdateInput();
    EXPECT_EQ(device.Input.Held, 1u) << "with BACKGROUND off input is read in the background";
}

// The frames (1-based, the press is frame 1) on which a held button's repeat bit is set.
std::vector<std::int32_t> RepeatFrames(std::int32_t fps, std::int32_t frames) {
    ZT_INPUT_WORDS words;
    std::vector<std::int32_t> result;
    for (std::int32_t f = 1; f <= frames; ++f) {
        words.Step(0x4u, fps);
        if (words.Repeat & 0x4u) {
            result.push_back(f);
        }
    }
    return result;
}

TEST(ZT_INPUT_WORDS, RepeatAfterTenThenEverySixAtSixtyAndScaledWithTheRate) {
    EXPECT_EQ(RepeatFrames(60, 30), (std::vector<std::int32_t>{1, 11, 17, 23, 29}));
    EXPECT_EQ(RepeatFrames(120, 60), (std::vector<std::int32_t>{1, 21, 33, 45, 57}));
    EXPECT_EQ(RepeatFrames(1, 5), (std::vector<std::int32_t>{1, 3, 5})) << "at least one frame; a repeat skips the next";
}

TEST(ZT_INPUT_WORDS, EdgesAndANewPressRestartTheDelay) {
    ZT_INPUT_WORDS w;
    w.Step(0x1u, 60);
    EXPECT_EQ(w.Pressed, 0x1u);
    for (int i = 0; i < 8; ++i) {
        w.Step(0x1u, 60);
    }
    w.Step(0x3u, 60); // frame 10: a second button restarts the counter
    EXPECT_EQ(w.Pressed, 0x2u);
    EXPECT_EQ(w.Repeat, 0x2u);
    w.Step(0x3u, 60); // frame 11 would have repeated
    EXPECT_EQ(w.Repeat, 0u);
    w.Step(0x2u, 60);
    EXPECT_EQ(w.Released, 0x1u);
    EXPECT_EQ(w.Held, 0x2u);
    EXPECT_EQ(w.Previous, 0x2u);
}

TEST_F(InputFixture, PressedPadButtonForKeyConfiguration) {
    ZT_XPAD_STATE& pad = input.ConnectXPad();
    EXPECT_EQ(device.GetPressedPadButton(), 0);
    pad.buttons = ZT_XPAD_A;
    EXPECT_EQ(device.GetPressedPadButton(), 1);
    pad.rightTrigger = 0.9;
    EXPECT_EQ(device.GetPressedPadButton(), 6) << "a trigger wins over A";
    pad.buttons = ZT_XPAD_A | ZT_XPAD_START;
    pad.rightTrigger = 0;
    EXPECT_EQ(device.GetPressedPadButton(), 8);
    pad.leftY = -0.9; // sticks override buttons
    EXPECT_EQ(device.GetPressedPadButton(), 12);
    pad.rightX = -0.9;
    EXPECT_EQ(device.GetPressedPadButton(), 17);

    // A later pad overrides only when something is held on it.
    ZT_JOYPAD_STATE& joy = input.ConnectJoypad(3, 10, 4);
    EXPECT_EQ(device.GetPressedPadButton(), 17);
    joy.buttons[1] = joy.buttons[6] = true;
    EXPECT_EQ(device.GetPressedPadButton(), 7) << "highest held button";
    joy.hatLeft = true;
    EXPECT_EQ(device.GetPressedPadButton(), 13);
    joy.axes[2] = 0.9;
    EXPECT_EQ(device.GetPressedPadButton(), 18) << "four axes: axis 2 is the right stick's x";
    joy.axisCount = 5;
    EXPECT_EQ(device.GetPressedPadButton(), 13) << "five axes: axis 2 is not read";
    joy.axes[4] = -0.9;
    EXPECT_EQ(device.GetPressedPadButton(), 17);
}

} // namespace zt_input_test

namespace zt_input_test {

TEST(ZT_SYSTEM_INPUT, KeysFromTheWindowsKeyStateAndNoPads) {
    const ZT_SYSTEM_INPUT input;
    namespace win = hvn::sys::win;
    win::SetKeyState('Q', true);
    win::LatchKeyboardState();
    EXPECT_TRUE(input.KeyHeld('Q'));
    // The frame's snapshot holds until the next frame takes one: a release in between and a tap
    // before it read as the keyboard's update read them.
    win::SetKeyState('Q', false);
    EXPECT_TRUE(input.KeyHeld('Q'));
    win::SetKeyState('W', true);
    win::SetKeyState('W', false);
    EXPECT_FALSE(input.KeyHeld('W'));
    win::LatchKeyboardState();
    EXPECT_FALSE(input.KeyHeld('Q'));
    EXPECT_TRUE(input.KeyHeld('W'));
    win::LatchKeyboardState();
    EXPECT_FALSE(input.KeyHeld('W'));
    EXPECT_FALSE(input.KeyHeld(0));
    EXPECT_FALSE(input.KeyHeld(256));
    for (std::int32_t i = 0; i < ZT_PAD_COUNT; ++i) {
        EXPECT_FALSE(input.XInputPad(i).connected);
        EXPECT_FALSE(input.JoystickPad(i).connected);
    }
}

} // namespace zt_input_test
