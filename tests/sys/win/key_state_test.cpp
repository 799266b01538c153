#include "sys/win/key_state.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "sys/win/keymap.hpp"
#include "tests/support/thread_wait.hpp"

namespace hvn::sys::win {
namespace key_state_test {

bool HeldInFrame(uint8_t virtualKey) {
    KeyboardState state{};
    EXPECT_TRUE(GetKeyboardState(state));
    return (state[virtualKey] & 0x80) != 0;
}

class KeyState : public testing::Test {
protected:
    KeyState() { Clear(); }
    ~KeyState() override { Clear(); }
    // No key held and no press left to take.
    static void Clear() {
        ReleaseAllKeys();
        LatchKeyboardState();
    }
};

TEST_F(KeyState, TapsAreTakenByOneFrame) {
    const struct {
        const char* what;
        uint8_t virtualKey;
        uint8_t read; // the code read: a sided modifier also taps its side-less code
    } cases[] = {
        {"key", 'A', 'A'},
        {"left button", VK_LBUTTON, VK_LBUTTON},
        {"right button", VK_RBUTTON, VK_RBUTTON},
        {"left Control as Control", VK_LCONTROL, VK_CONTROL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetKeyState(c.virtualKey, true);
        SetKeyState(c.virtualKey, false);
        EXPECT_FALSE(HeldInFrame(c.read)) << "not before the frame takes it";
        LatchKeyboardState();
        EXPECT_TRUE(HeldInFrame(c.read));
        EXPECT_TRUE(HeldInFrame(c.read)) << "every reader of the frame";
        LatchKeyboardState();
        EXPECT_FALSE(HeldInFrame(c.read));
    }
}

TEST_F(KeyState, LosingTheFocusReleasesHeldKeysButKeepsTheirPresses) {
    SetKeyState('A', true);
    LatchKeyboardState();
    SetKeyState('B', true);
    ReleaseAllKeys();
    LatchKeyboardState();
    EXPECT_FALSE(HeldInFrame('A'));
    EXPECT_TRUE(HeldInFrame('B')) << "pressed before the focus went";
    LatchKeyboardState();
    EXPECT_FALSE(HeldInFrame('B'));
}

// The pump taps on its own thread while the frames take snapshots: no tap is lost.
TEST_F(KeyState, TapsFromAnotherThreadReachAFrame) {
    constexpr int Taps = 1000;
    hvn::test::TestThread pump("the pump's taps", [&] {
        for (int i = 0; i < Taps; ++i) {
            SetKeyState(VK_LBUTTON, true);
            SetKeyState(VK_LBUTTON, false);
        }
    });
    int framesHeld = 0;
    const auto frame = [&] {
        LatchKeyboardState();
        framesHeld += HeldInFrame(VK_LBUTTON) ? 1 : 0;
    };
    pump.joinStepping(frame);
    frame(); // one after the last tap
    EXPECT_GE(framesHeld, 1);
    LatchKeyboardState();
    EXPECT_FALSE(HeldInFrame(VK_LBUTTON));
}

} // namespace key_state_test
} // namespace hvn::sys::win
