// Keyboard and mouse through the per-frame updates, fed by the key state the pump keeps.
#include <gtest/gtest.h>

#include "framework/core/api/key_constants.hpp"
#include "framework/core/api/key_group.hpp"
#include "framework/core/api/mouse.hpp"
#include "framework/core/engine/engine.hpp"
#include "framework/platform/keyboard.hpp"
#include "framework/platform/mouse.hpp"
#include "framework/platform/window.hpp"
#include "sys/win/key_state.hpp"
#include "sys/win/keymap.hpp"
#include "sys/win/messages.hpp"
#include "tests/framework/platform/fake_clock.hpp"

namespace hvn {
namespace input_test {

namespace win = sys::win;

// The clock the held times are measured on: moved on by the tests alone.
using test::FakeClock;
using test::g_now;

// One frame of the tests lasts 16 ms.
using test::FrameMicrosec;
Duration Frames(int count) {
    return Duration{static_cast<double>(FrameMicrosec * count) / 1'000'000.0};
}

class Input : public testing::Test {
protected:
    Input() {
        // No key held, and no tap an earlier test left queued (three take six frames).
        win::ReleaseAllKeys();
        for (int i = 0; i < 7; ++i) win::LatchKeyboardState();
        g_now = 1'000'000;
    }
    ~Input() override { win::ReleaseAllKeys(); }

    static HalvernEngine::Factories Factories() {
        HalvernEngine::Factories factories;
        factories.createKeyboard = []() -> IHalvernKeyboard* { return new CKeyboard(&FakeClock); };
        factories.createMouse = []() -> IHalvernMouse* { return new CMouse(&FakeClock); };
        return factories;
    }

    // One frame, in System::Update's order, 16 ms after the last.
    void frame() {
        g_now += FrameMicrosec;
        m_engine.getKeyboard()->update();
        m_engine.getMouse()->update();
    }

    static void wheel(uint32 message, int32 delta) {
        MainWindowProcedure(win::Message{nullptr, message, static_cast<uint64>(static_cast<uint32>(win::MakeLParam(0, delta))), 0});
    }

    HalvernEngine m_engine{Factories()};
};

TEST_F(Input, KeyHeldThenReleased) {
    win::SetKeyState(0x41, true);
    frame();
    EXPECT_TRUE(KeyA.down());
    EXPECT_TRUE(KeyA.pressed());
    EXPECT_FALSE(KeyA.up());

    EXPECT_EQ(KeyA.pressedDuration(), Frames(0));

    for (int i = 1; i <= 2; ++i) {
        frame();
        EXPECT_FALSE(KeyA.down());
        EXPECT_TRUE(KeyA.pressed());
        EXPECT_EQ(KeyA.pressedDuration(), Frames(i));
    }

    win::SetKeyState(0x41, false);
    frame();
    EXPECT_TRUE(KeyA.up());
    EXPECT_FALSE(KeyA.pressed());
    EXPECT_EQ(KeyA.pressedDuration(), Frames(3)) << "the whole hold";

    frame();
    EXPECT_FALSE(KeyA.up());
    EXPECT_EQ(KeyA.pressedDuration().count(), 0.0);
    EXPECT_FALSE(KeyB.pressed());
}

TEST_F(Input, RepressKeepsPreviousHoldInItsDownFrame) {
    win::SetKeyState(0x41, true);
    frame();
    frame();
    win::SetKeyState(0x41, false);
    frame();
    EXPECT_EQ(KeyA.pressedDuration(), Frames(2));
    win::SetKeyState(0x41, true);
    frame();
    EXPECT_TRUE(KeyA.down());
    EXPECT_EQ(KeyA.pressedDuration(), Frames(2));
}

TEST_F(Input, SidedModifierHoldsTheSidelessCode) {
    win::SetKeyState(win::VK_LSHIFT, true);
    win::SetKeyState(win::VK_RSHIFT, true);
    frame();
    win::SetKeyState(win::VK_LSHIFT, false);
    frame();
    EXPECT_TRUE(KeyShift.pressed());
    EXPECT_TRUE(KeyRShift.pressed());
    EXPECT_FALSE(KeyLShift.pressed());
}

TEST_F(Input, MouseButtonsFollowTheirKeyCodes) {
    const struct {
        uint8 virtualKey;
        Key button;
    } buttons[] = {{win::VK_LBUTTON, MouseL}, {win::VK_RBUTTON, MouseR}, {win::VK_MBUTTON, MouseM},
                   {win::VK_XBUTTON1, MouseX1}, {win::VK_XBUTTON2, MouseX2}};
    for (const auto& b : buttons) {
        win::SetKeyState(b.virtualKey, true);
        frame();
        EXPECT_TRUE(b.button.down()) << b.button.asUint32();
        EXPECT_TRUE(b.button.pressed()) << b.button.asUint32();
        frame();
        EXPECT_EQ(b.button.pressedDuration(), Frames(1)) << b.button.asUint32();
        win::SetKeyState(b.virtualKey, false);
        frame();
        EXPECT_TRUE(b.button.up()) << b.button.asUint32();
        EXPECT_EQ(b.button.pressedDuration(), Frames(2)) << b.button.asUint32();
    }
}

// A press and release between two frames reads as held in the next frame and released in the
// one after, for keys and buttons alike.
TEST_F(Input, TapsBetweenFramesAreSeenForOneFrame) {
    const struct {
        uint8 virtualKey;
        Key key;
    } taps[] = {{0x41, KeyA}, {win::VK_LSHIFT, KeyShift}, {win::VK_LBUTTON, MouseL}, {win::VK_RBUTTON, MouseR}};
    for (const auto& t : taps) {
        SCOPED_TRACE(t.key.asUint32());
        win::SetKeyState(t.virtualKey, true);
        win::SetKeyState(t.virtualKey, false);
        frame();
        EXPECT_TRUE(t.key.down());
        EXPECT_TRUE(t.key.pressed());
        frame();
        EXPECT_TRUE(t.key.up());
        EXPECT_FALSE(t.key.pressed());
        frame();
        EXPECT_FALSE(t.key.up()) << "taken once";
    }
    // A tap whose key is held again before the frame is two presses (the second click of a
    // double click, held): down, up for a frame, then down and held.
    win::SetKeyState(0x41, true);
    win::SetKeyState(0x41, false);
    win::SetKeyState(0x41, true);
    frame();
    EXPECT_TRUE(KeyA.down());
    frame();
    EXPECT_TRUE(KeyA.up());
    frame();
    EXPECT_TRUE(KeyA.down());
    frame();
    EXPECT_TRUE(KeyA.pressed());
    EXPECT_FALSE(KeyA.up());
}

TEST_F(Input, ExtraButtonsAndOutOfRangeCodesNeverReport) {
    for (uint32 code = 0; code < 256; ++code) win::SetKeyState(static_cast<uint8>(code), true);
    frame();
    for (const Key key : {MouseX3, MouseX4, MouseX5, Key{InputDevice::Mouse, 8}}) {
        EXPECT_FALSE(key.pressed()) << key.asUint32();
    }
    EXPECT_FALSE(m_engine.getKeyboard()->pressed(256));
    EXPECT_FALSE(m_engine.getMouse()->down(1000));
    EXPECT_EQ(m_engine.getMouse()->pressedDuration(8).count(), 0.0);
}

TEST_F(Input, WheelAddsUpOverOneFrame) {
    // Win32 wheel deltas: 120 a notch, negative toward the user.
    wheel(win::WM_MOUSEWHEEL, -120);
    wheel(win::WM_MOUSEWHEEL, -120);
    wheel(win::WM_MOUSEHWHEEL, 60);
    EXPECT_EQ(Mouse::Wheel(), 0.0);
    frame();
    EXPECT_EQ(Mouse::Wheel(), 2.0);
    EXPECT_EQ(Mouse::WheelH(), 0.5);
    frame();
    EXPECT_EQ(Mouse::Wheel(), 0.0);
    EXPECT_EQ(Mouse::WheelH(), 0.0);
}

TEST_F(Input, CombinationNeedsTheModifierFirst) {
    const KeyCombination paste{KeyControl, KeyV};
    win::SetKeyState(win::VK_LCONTROL, true);
    frame();
    win::SetKeyState(0x56, true);
    frame();
    EXPECT_TRUE(paste.down());
    EXPECT_TRUE(paste.pressed());
    win::SetKeyState(0x56, false);
    frame();
    EXPECT_TRUE(paste.up());

    win::ReleaseAllKeys();
    frame();
    win::SetKeyState(0x56, true);
    frame();
    frame();
    win::SetKeyState(win::VK_LCONTROL, true);
    frame();
    // V has been held for two frames, Control just went down.
    EXPECT_EQ(KeyV.pressedDuration(), Frames(2));
    EXPECT_EQ(KeyControl.pressedDuration(), Frames(0));
    EXPECT_FALSE(paste.pressed());
    EXPECT_FALSE(paste.down());
    frame();
    EXPECT_FALSE(paste.pressed()) << "V still held longer than Control";

    // Both went down in one frame: equal hold times count.
    win::ReleaseAllKeys();
    frame();
    win::SetKeyState(win::VK_LCONTROL, true);
    win::SetKeyState(0x56, true);
    frame();
    frame();
    EXPECT_TRUE(paste.pressed());
}

TEST_F(Input, CombinationNeedsItsModifierHeld) {
    const KeyCombination paste{KeyControl, KeyV};
    // V on its own, and with a modifier that is not Control: each state of the combination
    // stays false, frame by frame.
    for (const uint8 other : {uint8{0}, uint8{win::VK_LSHIFT}}) {
        SCOPED_TRACE(int(other));
        win::ReleaseAllKeys();
        frame();
        if (other != 0) win::SetKeyState(other, true);
        frame();
        win::SetKeyState(0x56, true);
        frame();
        EXPECT_TRUE(KeyV.down());
        EXPECT_FALSE(paste.down());
        EXPECT_FALSE(paste.pressed());
        frame();
        EXPECT_FALSE(paste.pressed());
        win::SetKeyState(0x56, false);
        frame();
        EXPECT_TRUE(KeyV.up());
        EXPECT_FALSE(paste.up());
    }
}

TEST_F(Input, GroupAnswersForAnyMember) {
    KeyGroup group;
    EXPECT_FALSE(group.pressed());
    group.add(KeyB);
    group.add(KeyA);
    group.add(KeyB);
    ASSERT_EQ(group.keys.size(), 2u);
    EXPECT_EQ(group.keys[0], KeyA);
    group.add(KeyCombination{KeyControl, KeyS});

    win::SetKeyState(win::VK_LCONTROL, true);
    win::SetKeyState(0x53, true);
    frame();
    EXPECT_TRUE(group.down());
    EXPECT_FALSE((KeyGroup{{KeyC}, {}}.down()));
    win::ReleaseAllKeys();
    frame();
    EXPECT_FALSE(group.pressed());
    EXPECT_FALSE(group.up());
}

} // namespace input_test
} // namespace hvn
