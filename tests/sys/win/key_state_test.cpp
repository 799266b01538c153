#include "sys/win/key_state.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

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
    // No key held and no press left to take (up to three queued taps take six frames).
    static void Clear() {
        ReleaseAllKeys();
        for (int i = 0; i < 7; ++i) LatchKeyboardState();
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
    // The taps the last frames had queued are shown apart, then the button reads released.
    int frames = 0;
    while (HeldInFrame(VK_LBUTTON) && frames < 8) {
        LatchKeyboardState();
        LatchKeyboardState();
        frames += 2;
    }
    EXPECT_FALSE(HeldInFrame(VK_LBUTTON)) << "still held after " << frames << " frames";
}

// Taps that came within one frame (a double click while a frame took long) are shown apart:
// held, released, held, so that the frames see two presses; past three they are merged.
TEST_F(KeyState, TapsWithinOneFrameAreShownApart) {
    const struct {
        const char* what;
        uint8_t virtualKey;
        uint8_t read;
        int taps;
        std::vector<bool> frames; // held in each frame after the taps
    } cases[] = {
        {"two of a key", 'A', 'A', 2, {true, false, true, false}},
        {"two of the left button", VK_LBUTTON, VK_LBUTTON, 2, {true, false, true, false}},
        {"two of the right Control", VK_RCONTROL, VK_CONTROL, 2, {true, false, true, false}},
        {"three", VK_LBUTTON, VK_LBUTTON, 3, {true, false, true, false, true, false}},
        {"five: three kept", VK_LBUTTON, VK_LBUTTON, 5, {true, false, true, false, true, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.taps; ++i) {
            SetKeyState(c.virtualKey, true);
            SetKeyState(c.virtualKey, false);
        }
        std::vector<bool> frames;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            LatchKeyboardState();
            frames.push_back(HeldInFrame(c.read));
        }
        EXPECT_EQ(frames, c.frames);
    }
    // A key held at one frame, released and pressed again before the next, reads released for a
    // frame between: a second press, not one long hold.
    SetKeyState(VK_LBUTTON, true);
    LatchKeyboardState();
    SetKeyState(VK_LBUTTON, false);
    SetKeyState(VK_LBUTTON, true);
    std::vector<bool> frames;
    for (int i = 0; i < 3; ++i) {
        LatchKeyboardState();
        frames.push_back(HeldInFrame(VK_LBUTTON));
    }
    EXPECT_EQ(frames, (std::vector<bool>{false, true, true}));
}

} // namespace key_state_test
} // namespace hvn::sys::win
