// Gamepads and XInput controllers through their per-frame updates, fed by SDL virtual devices.
#include <SDL.h>
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "framework/core/engine/engine.hpp"
#include "framework/core/api/gamepad.hpp"
#include "framework/core/api/logger.hpp"
#include "framework/core/api/xinput.hpp"
#include "framework/platform/gamepad.hpp"
#include "framework/platform/xinput.hpp"
#include "tests/framework/platform/recording_logger.hpp"
#include "tests/framework/platform/virtual_pad.hpp"
#include "tests/framework/platform/fake_clock.hpp"

namespace hvn {
namespace pad_test {

using test::FakeClock;
using test::g_now;
using test::FrameMicrosec;

using test::RecordingLogger;

// Drives the gamepad and XInput subsystems with SDL virtual pads and checks what the key, axis and
// vibration calls report afterwards. The fixture's engine gives both subsystems a fake clock and a
// logger that keeps Info lines. A test typically changes a virtual pad, calls frame() to advance
// the clock and poll both subsystems, then queries them. A newly attached pad also needs a frame
// told of a device change, which plug() supplies. A default pad is seen by both subsystems, so
// connecting or unplugging it logs one line from each. The two plain TEST cases check the axis and
// dead zone arithmetic without an engine.
class Pads : public testing::Test {
protected:
    // SDL counts the starts of a subsystem, so this one pairs with the quit in TearDownTestSuite
    // and keeps controller support up between tests.
    static void SetUpTestSuite() { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    static void TearDownTestSuite() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    // Both subsystems started, as CSystem::init starts them, with no pad plugged in.
    Pads() {
        // g_now is shared between tests, so it is set back here to give each one the same start
        // time. The engine already exists: member initialisers run before the constructor body.
        g_now = 1'000'000;
        gamepad().init();
        xinput().init();
        // Drops whatever starting up logged, so the first takeLines() in a test holds only that
        // test's lines.
        takeLines();
    }

    // Static, since m_engine's initialiser calls it while the fixture is still being built. The
    // casts in gamepad(), xinput() and takeLines() rely on exactly these concrete types being
    // created.
    static HalvernEngine::Factories Factories() {
        HalvernEngine::Factories factories;
        factories.createLogger = []() -> IHalvernLogger* { return new RecordingLogger(LogKind::Info); };
        factories.createGamepad = []() -> IHalvernGamepad* { return new CGamepad(&FakeClock); };
        factories.createXInput = []() -> IHalvernXInput* { return new CXInput(&FakeClock); };
        return factories;
    }

    // One frame, in System::Update's order.
    void frame(bool deviceChanged = false) {
        // The clock moves before the polls, so a change found in this frame carries this frame's
        // time. One step is 16 ms: two frames after a press its duration reads 0.032 s.
        g_now += FrameMicrosec;
        gamepad().update(deviceChanged);
        xinput().update(deviceChanged);
    }
    // A pad plugged in and noticed: the frame after the device event.
    std::unique_ptr<VirtualPad> plug(const VirtualPad::Shape& shape) {
        auto pad = std::make_unique<VirtualPad>(shape);
        frame(true);
        return pad;
    }

    CGamepad& gamepad() { return static_cast<CGamepad&>(*m_engine.getGamepad()); }
    CXInput& xinput() { return static_cast<CXInput&>(*m_engine.getXInput()); }
    // Hands over the lines kept since the last call and leaves the list empty, so that each check
    // compares only what was logged in between.
    std::vector<String> takeLines() { return std::exchange(static_cast<RecordingLogger&>(*m_engine.getLogger()).lines, {}); }

    HalvernEngine m_engine{Factories()};
};

TEST(GamepadAxis, NormalisesAboutTheRangeCentre) {
    struct Case {
        uint32 value, lo, hi;
        double expected;
    };
    // The centre of 0..65535 counts as 32767, not 32767.5, and both ends still give exactly -1 and
    // 1. Ranges too narrow to have two halves (7..7 and 0..1) give 0 instead of dividing by zero,
    // and 100 in 0..10 is clamped to 1.
    for (const Case& c : {Case{32767, 0, 65535, 0.0}, Case{0, 0, 65535, -1.0}, Case{65535, 0, 65535, 1.0},
                          Case{5, 0, 10, 0.0}, Case{10, 0, 10, 1.0}, Case{7, 7, 7, 0.0}, Case{0, 0, 1, 0.0},
                          Case{100, 0, 10, 1.0}, Case{0xFFFFFFFF, 0, 0xFFFFFFFF, 0.0}}) {
        EXPECT_DOUBLE_EQ(detail::NormalizeAxis(c.value, c.lo, c.hi), c.expected)
            << c.value << " in " << c.lo << ".." << c.hi;
    }
}

TEST_F(Pads, GamepadConnectsOnlyInAFrameAfterADeviceEventAndDisconnectsAtTheFirstFailedPoll) {
    auto pad = std::make_unique<VirtualPad>(VirtualPad::Shape{});
    frame(false);
    EXPECT_FALSE(Gamepad(0).isConnected());
    EXPECT_TRUE(takeLines().empty());

    frame(true);
    EXPECT_TRUE(Gamepad(0).isConnected());
    EXPECT_FALSE(Gamepad(1).isConnected());
    // The order of the two lines follows frame(), which updates the gamepads before XInput.
    EXPECT_EQ(takeLines(), (std::vector<String>{U"🎮 Gamepad(0) `Test Pad` connected", U"🎮 XInput(0) connected"}));
    EXPECT_EQ(gamepad().getInfo(0).name, U"Test Pad");
    EXPECT_EQ(Gamepad(0).buttons.size(), 15u);
    EXPECT_EQ(Gamepad(0).buttons[14], (Key{InputDevice::Gamepad, 14, 0}));
    EXPECT_EQ(Gamepad(0).axes.size(), 6u);

    // The button is held in a polled frame before the pad goes, so the later check on button 2
    // shows that disconnecting drops a held key.
    pad->button(2, true);
    frame();
    pad.reset();
    frame();  // no device event: the connected pad's poll notices
    EXPECT_FALSE(Gamepad(0).isConnected());
    EXPECT_EQ(takeLines(), (std::vector<String>{U"🎮 Gamepad(0) `Test Pad` disconnected", U"🎮 XInput(0) disconnected"}));
    EXPECT_TRUE(Gamepad(0).axes.empty());
    EXPECT_TRUE(Gamepad(0).buttons.empty());
    EXPECT_FALSE(Key(InputDevice::Gamepad, 2, 0).pressed());
    EXPECT_EQ(gamepad().getInfo(0).name, U"");
}

TEST_F(Pads, GamepadNamesKnownProductsFromTheTable) {
    struct Case {
        uint16 vendor, product;
        const char32_t* name;
    };
    // Both ids must match for a table name. Product 0x2008 of the same vendor and product 0x2009
    // of another vendor fall back to the name the device reports.
    for (const Case& c : {Case{0x057E, 0x2006, U"Joy-Con (L)"}, Case{0x057E, 0x2007, U"Joy-Con (R)"},
                          Case{0x057E, 0x2009, U"Pro Controller"}, Case{0x057E, 0x2008, U"Virtual Thing"},
                          Case{0x1234, 0x2009, U"Virtual Thing"}}) {
        VirtualPad::Shape shape;
        shape.vendor = c.vendor;
        shape.product = c.product;
        shape.name = "Virtual Thing";
        auto pad = plug(shape);
        EXPECT_EQ(gamepad().getInfo(0).name, c.name) << c.vendor << ":" << c.product;
        EXPECT_EQ(gamepad().getInfo(0).vendorID, c.vendor);
        EXPECT_EQ(gamepad().getInfo(0).productID, c.product);
        // The pad has to be gone before the frame runs: that poll then frees slot 0, where the
        // next case expects its own pad.
        pad.reset();
        frame();
    }
}

TEST_F(Pads, GamepadAxesButtonsAndCodesBeyondTheTables) {
    auto pad = plug({.type = SDL_JOYSTICK_TYPE_UNKNOWN, .axes = 3, .buttons = 12});
    pad->axis(0, -32768);
    pad->axis(1, 32767);
    pad->axis(2, -1);
    pad->button(11, true);
    frame();
    // Shifted up by 32768 the raw values are 0, 65535 and 32767, for which the NormalizeAxis cases
    // above expect -1, 1 and 0.
    EXPECT_EQ(Gamepad(0).axes, (Array<double>{-1.0, 1.0, 0.0}));
    EXPECT_TRUE(Key(InputDevice::Gamepad, 11, 0).down());
    EXPECT_TRUE(gamepad().pressed(0, 11));
    EXPECT_FALSE(gamepad().pressed(1, 11));
    // Button codes count from 0, so 12 is the first one past this pad's 12 buttons. Codes without
    // a button answer false, even far outside the range.
    for (const uint32 code : {12u, 127u, 132u, 255u, 100000u}) EXPECT_FALSE(gamepad().pressed(0, code)) << code;
    EXPECT_FALSE(gamepad().pressed(16, 11));
    EXPECT_EQ(gamepad().getInfo(99).name, U"");
    // The subsystem's queries answer false or an empty name for an index out of range, while the
    // public Gamepad() throws for it.
    EXPECT_THROW(Gamepad(16), Error);

    frame();
    frame();
    EXPECT_FALSE(gamepad().down(0, 11));
    // Two 16 ms frames have passed since the press was polled. The frame of the release still
    // reports the full hold, 3 x 16 = 48 ms, although the key is already up.
    EXPECT_EQ(gamepad().pressedDuration(0, 11), Duration{0.032});
    pad->button(11, false);
    frame();
    EXPECT_TRUE(Key(InputDevice::Gamepad, 11, 0).up());
    EXPECT_EQ(Key(InputDevice::Gamepad, 11, 0).pressedDuration(), Duration{0.048});
}

TEST_F(Pads, GamepadHatHoldsTheDirectionsOfItsSector) {
    auto pad = plug({});
    // A Key holds device, code and pad index, so these copies go on answering for the current
    // frame after each poll.
    const Key up = Gamepad(0).povUp, right = Gamepad(0).povRight, down = Gamepad(0).povDown, left = Gamepad(0).povLeft;
    EXPECT_EQ(right, (Key{InputDevice::Gamepad, 0x81, 0}));
    EXPECT_FALSE(gamepad().getPOV(0).has_value());

    pad->hat(SDL_HAT_RIGHTUP);
    frame();
    ASSERT_TRUE(gamepad().getPOV(0).has_value());
    EXPECT_EQ(*gamepad().getPOV(0), 45);
    EXPECT_TRUE(up.down() && right.down());
    EXPECT_FALSE(down.pressed() || left.pressed());

    // Moving from up-right to right releases only up. Right stays held through the change and must
    // not count as pressed anew.
    pad->hat(SDL_HAT_RIGHT);
    frame();
    EXPECT_TRUE(up.up());
    EXPECT_TRUE(right.pressed() && !right.down());

    pad->hat(SDL_HAT_LEFTDOWN);
    frame();
    EXPECT_TRUE(right.up() && down.down() && left.down());

    pad->hat(SDL_HAT_CENTERED);
    frame();
    EXPECT_FALSE(gamepad().getPOV(0).has_value());
    EXPECT_TRUE(down.up() && left.up());
    EXPECT_FALSE(up.pressed() || right.pressed() || down.pressed() || left.pressed());
}

TEST_F(Pads, XInputReadsButtonsTriggersAndThumbs) {
    auto pad = std::make_unique<VirtualPad>(VirtualPad::Shape{});
    frame();
    EXPECT_FALSE(XInput(0).isConnected());
    frame(true);
    ASSERT_TRUE(XInput(0).isConnected());
    EXPECT_EQ(takeLines(), (std::vector<String>{U"🎮 Gamepad(0) `Test Pad` connected", U"🎮 XInput(0) connected"}));
    // The codes are bit positions in XInput's button mask: Y is 0x8000, bit 15.
    EXPECT_EQ(XInput(0).buttonY, (Key{InputDevice::XInput, 15, 0}));

    pad->button(SDL_CONTROLLER_BUTTON_A, true);
    pad->button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    pad->axis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL: up is negative
    pad->axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    frame();
    // Kept as a reference through the unplugging below, where the trigger must read 0 through it:
    // the controller's state is reset in place.
    const XInputController& state = XInput(0);
    EXPECT_TRUE(state.buttonA.down());
    EXPECT_TRUE(state.buttonLeft.pressed());
    EXPECT_FALSE(state.buttonB.pressed());
    EXPECT_DOUBLE_EQ(state.leftTrigger, 1.0);
    EXPECT_DOUBLE_EQ(state.rightTrigger, 0.0);
    EXPECT_DOUBLE_EQ(state.leftThumbX, -1.0);
    EXPECT_DOUBLE_EQ(state.leftThumbY, 1.0);
    EXPECT_DOUBLE_EQ(state.rightThumbX, 1.0);
    // Bits 10 and 11 have no button in the documented mask, and 16 and 255 lie beyond its 16 bits.
    for (const uint32 code : {10u, 11u, 16u, 255u}) EXPECT_FALSE(xinput().pressed(0, code)) << code;
    EXPECT_FALSE(xinput().pressed(4, XInputButton::A));
    EXPECT_THROW(XInput(4), Error);

    // Sets a vibration that is not zero, so that reading 0 after the unplugging proves the stored
    // values were cleared.
    xinput().setVibration(0, 0.5, 0.25);
    pad.reset();
    frame();
    EXPECT_FALSE(XInput(0).isConnected());
    EXPECT_EQ(takeLines(), (std::vector<String>{U"🎮 Gamepad(0) `Test Pad` disconnected", U"🎮 XInput(0) disconnected"}));
    EXPECT_FALSE(state.buttonA.pressed());
    EXPECT_DOUBLE_EQ(state.leftTrigger, 0.0);
    EXPECT_EQ(xinput().getVibration(0), (std::pair{0.0, 0.0}));
}

TEST_F(Pads, XInputDeadZonesShapeTheReadings) {
    auto pad = plug({});
    xinput().setDeadZone(0, 2, DeadZone{0.2, 1.0, DeadZone::PerAxis});
    struct Case {
        int16 raw;
        double expected;
    };
    // 0.1, 0.6 and full deflection of the stick's x axis.
    for (const Case& c : {Case{3276, 0.0}, Case{19660, 0.5}, Case{32767, 1.0}, Case{-19661, -0.5}}) {
        pad->axis(SDL_CONTROLLER_AXIS_LEFTX, c.raw);
        frame();
        EXPECT_NEAR(XInput(0).leftThumbX, c.expected, 1e-4) << c.raw;
    }
    // A trigger's raw axis spans the whole int16 range: 0 is half way, 0.5 less 0.2 over 0.8.
    xinput().setDeadZone(0, 1, DeadZone{0.2, 1.0, DeadZone::PerAxis});
    pad->axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    frame();
    // The tolerance leaves room for a trigger rounded to 8 bits, as XInput reports it: 127 / 255 =
    // 0.498 gives 0.3725.
    EXPECT_NEAR(XInput(0).rightTrigger, 0.375, 0.01);
}

TEST(XInputDeadZone, OneValueAndPairRules) {
    const DeadZone perAxis{0.2, 1.0, DeadZone::PerAxis};
    EXPECT_DOUBLE_EQ(detail::ApplyDeadZone(0.1, perAxis), 0.0);
    EXPECT_DOUBLE_EQ(detail::ApplyDeadZone(0.6, perAxis), 0.5);
    EXPECT_DOUBLE_EQ(detail::ApplyDeadZone(-1.0, perAxis), -1.0);
    // A default DeadZone passes the value through unchanged.
    EXPECT_DOUBLE_EQ(detail::ApplyDeadZone(0.7, DeadZone{}), 0.7);
    // A zone without width answers 0 inside it rather than 0/0.
    EXPECT_DOUBLE_EQ(detail::ApplyDeadZone(0.1, DeadZone{0.5, 0.5, DeadZone::PerAxis}), 0.0);

    double x = 0.6, y = 0.0;
    detail::ApplyDeadZone(x, y, DeadZone{0.2, 1.0, DeadZone::Radial});
    // q = 0.36; d = 0.16 / 0.8 = 0.2; factor = 0.2 / 0.36 * 1.001.
    EXPECT_DOUBLE_EQ(x, 0.6 * (0.2 / 0.36 * 1.001));
    EXPECT_DOUBLE_EQ(y, 0.0);
    // The radial rule compares the squared length with the zone: 0.09 + 0.09 = 0.18 is below 0.2,
    // so both values become 0 although the length itself is about 0.42.
    x = 0.3, y = 0.3;
    detail::ApplyDeadZone(x, y, DeadZone{0.2, 1.0, DeadZone::Radial});
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST_F(Pads, XInputVibrationIsClampedSentStoredPausedAndResumed) {
    auto pad = plug({});
    ASSERT_TRUE(XInput(0).isConnected());
    XInput(0).setVibration(1.5, -0.2);
    ASSERT_FALSE(pad->rumbles.empty());
    // Values are clamped to 0..1 before scaling to 16 bits: 1.5 becomes 65535 and -0.2 becomes 0.
    EXPECT_EQ(pad->rumbles.back(), (std::pair<Uint16, Uint16>{65535, 0}));
    EXPECT_EQ(xinput().getVibration(0), (std::pair{1.0, 0.0}));

    XInput(0).setVibration(0.5, 0.25);
    // Scaling cuts the fraction off: 0.5 x 65535 = 32767.5 is sent as 32767, and 0.25 x 65535 =
    // 16383.75 as 16383.
    EXPECT_EQ(pad->rumbles.back(), (std::pair<Uint16, Uint16>{32767, 16383}));
    XInput(0).pauseVibration();
    EXPECT_EQ(pad->rumbles.back(), (std::pair<Uint16, Uint16>{0, 0}));
    // Pausing sends zeros but keeps the stored pair, which is what resuming sends again.
    EXPECT_EQ(xinput().getVibration(0), (std::pair{0.5, 0.25}));
    XInput(0).resumeVibration();
    EXPECT_EQ(pad->rumbles.back(), (std::pair<Uint16, Uint16>{32767, 16383}));
    // Counted because a repeated send would carry the same pair, which back() could not tell
    // apart.
    const size_t sent = pad->rumbles.size();
    XInput(0).resumeVibration();  // not paused: nothing to send
    EXPECT_EQ(pad->rumbles.size(), sent);

    // NaN counts as 0; only the first value is affected.
    XInput(0).setVibration(std::numeric_limits<double>::quiet_NaN(), 1.0);
    EXPECT_EQ(pad->rumbles.back(), (std::pair<Uint16, Uint16>{0, 65535}));
    XInput(0).stopVibration();
    EXPECT_EQ(pad->rumbles.back(), (std::pair<Uint16, Uint16>{0, 0}));
}

TEST_F(Pads, XInputWithoutTheLibraryStaysInert) {
    int loads = 0;
    static int* counter = nullptr;
    // The lambda below captures nothing, so it can serve as a plain function pointer and reaches
    // the count through this static. It is assigned on every run, as a static is initialised only
    // once.
    counter = &loads;
    CXInput inert{&FakeClock, [] {
                      ++*counter;
                      return sys::pad::XInputLibrary{};
                  }};
    inert.init();
    auto pad = std::make_unique<VirtualPad>(VirtualPad::Shape{});
    pad->button(SDL_CONTROLLER_BUTTON_A, true);
    inert.update(true);
    inert.setVibration(0, 1.0, 1.0);
    // The library is asked for once, in init(); neither the device change nor the vibration call
    // tries again.
    EXPECT_EQ(loads, 1);
    EXPECT_FALSE(inert.isConnected(0));
    EXPECT_FALSE(inert.pressed(0, XInputButton::A));
    EXPECT_EQ(inert.getVibration(0), (std::pair{0.0, 0.0}));
    EXPECT_TRUE(pad->rumbles.empty());
}

} // namespace pad_test
} // namespace hvn
