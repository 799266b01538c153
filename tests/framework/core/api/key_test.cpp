/*
 * Checks how a key's device and code become a display name, what its state queries answer when no
 * engine exists, and how its parts are packed into the 32-bit value. No test creates an engine, so
 * the tests need no setup or order.
 */
#include "framework/core/api/key.hpp"

#include <gtest/gtest.h>

#include "framework/core/api/key_constants.hpp"

namespace hvn {
namespace key_test {

TEST(KeyName, ByDeviceAndCode) {
    // An unknown device is unmapped, while an unknown code on a known device gets that device's
    // own fallback name. Keyboard code 0 differs from both: its name is empty.
    const struct {
        Key key;
        const char32_t* name;
    } cases[] = {
        {Key{}, U"(Unmapped)"},
        {Key{static_cast<InputDevice>(9), 1}, U"(Unmapped)"},
        {KeyLeft, U"\u2190"},
        {Key{InputDevice::Keyboard, 0xFF}, U"Key-Unknown"},
        {Key{InputDevice::Keyboard, 0}, U""},
        {KeyA, U"A"},
        {Key9, U"9"},
        {KeyNum5, U"Numpad5"},
        {KeyF24, U"F24"},
        {KeyBackslash_US, U"\\(US)"},
        {KeyUnderscore_JIS, U"\\(JP)"},
        {KeyNumDivide, U"Numpad/"},
        {MouseX5, U"MouseX5"},
        {Key{InputDevice::Mouse, 8}, U"Mouse-Unknown"},
        {Key{InputDevice::Gamepad, 0x82}, U"Gamepad-POV_Down"},
        {Key{InputDevice::Gamepad, 3}, U"Gamepad-Button3"},
        {Key{InputDevice::Gamepad, 255}, U"Gamepad-Button255"},
        {Key{InputDevice::XInput, 10}, U"XInput-Unknown"},
        {Key{InputDevice::XInput, 15}, U"XInput-Y"},
        {Key{InputDevice::XInput, 16}, U"XInput-Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.key.name(), String{c.name}) << c.key.asUint32();
}

TEST(Key, DefaultKeyAnswersNothingWithoutEngine) {
    const Key key;
    EXPECT_FALSE(key.down());
    EXPECT_FALSE(key.pressed());
    EXPECT_FALSE(key.up());
    EXPECT_EQ(key.pressedDuration().count(), 0.0);
    EXPECT_FALSE(KeyA.pressed());
}

TEST(Key, PackedValueAndEquality) {
    // The device fills the top byte and the code bits 8 to 15, so KeyA packs to 0x01004100. The
    // third argument goes in bits 16 to 23, and it alone makes two keys unequal below.
    EXPECT_EQ(KeyA.asUint32(), (1u << 24) | (0x41u << 8));
    EXPECT_EQ((Key{InputDevice::Gamepad, 2, 3}.asUint32()), (3u << 24) | (3u << 16) | (2u << 8));
    EXPECT_EQ(KeyColon_JIS, KeySemicolon_US);
    EXPECT_NE(KeyA, (Key{InputDevice::Keyboard, 0x41, 1}));
}

} // namespace key_test
} // namespace hvn
